#pragma once

#include "dialog_layer/win_app.h"

namespace zandrel {

// The application: runs the main dialog as its only window and ends when it closes.
class CZandrelApp : public CWinApp {
public:
    CZandrelApp();

    bool InitInstance() override;

protected:
    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override;
};

extern CZandrelApp theApp;

}  // namespace zandrel
