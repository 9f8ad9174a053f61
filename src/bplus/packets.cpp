#include "bplus/packets.h"

namespace vanto {

BPlus::BPlus(App& app) : app_(app) {}
void BPlus::Init() {}
void BPlus::AnswerEnquiry() {}

}  // namespace vanto
