#include "bplus/transfer.h"

namespace vanto {

Transfer::Transfer(App& app) : app_(app) {}
void Transfer::Init() {}
void Transfer::RunHostTransfer() { transferStarted = false; }

}  // namespace vanto
