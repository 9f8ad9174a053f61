#include "bplus/transfer_window.h"

namespace vanto {

TransferWindow::TransferWindow(App& app) : app_(app) {}
void TransferWindow::Init() {}

}  // namespace vanto
