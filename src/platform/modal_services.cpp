/*
 * Hands out the installed modal services, or the backend's own when none is set.
 */
#include "platform/modal_services.h"

namespace {

ModalServices* g_installed = nullptr;

}  // namespace

ModalServices& AfxGetModalServices() { return g_installed != nullptr ? *g_installed : BackendModalServices(); }

void AfxSetModalServices(ModalServices* services) { g_installed = services; }
