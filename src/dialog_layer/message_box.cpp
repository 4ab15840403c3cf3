#include "dialog_layer/message_box.h"

#include "dialog_layer/end_request.h"
#include "dialog_layer/modal_services.h"
#include "dialog_layer/win_app.h"
#include "dialog_layer/wnd.h"

namespace zandrel {

int AfxMessageBox(const std::string& text, UINT type, UINT, const std::string& detail) {
    // The application is ending at the system's request: nobody is there to answer.
    if (AfxEndRequested()) return IDOK;
    MessageBoxRequest request;
    request.text = text;
    request.caption = AfxGetAppName();
    request.detail = detail;
    request.type = (type & MB_ICONMASK) == 0 ? type | MB_ICONEXCLAMATION : type;
    CWnd* owner = AfxGetMainWnd();
    return AfxGetModalServices().ShowMessageBox(owner != nullptr ? owner->GetSafeHwnd() : nullptr, request);
}

}  // namespace zandrel
