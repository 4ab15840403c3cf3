// The test program that runs in the system's legacy code page: built
// without the UTF-8 manifest, started with LC_ALL=zh_CN.UTF-8 so that Wine
// gives it code page 936, as a Chinese Windows before 10 (1903) does.
#include <cstdio>
#include <cstdlib>

#include "dialog_layer/win_app.h"
#include "res/zandrel_resources.h"
#include "system_code_page.h"
#include "test_backend.h"

namespace zandrel {

void SetUpTestProgram(const char* argv0) {
    // In any other code page every test here would pass without proving anything.
    if (ActiveCodePage() != kChineseCodePage) {
        std::fprintf(stderr,
                     "the active code page is %u, not %u: run this program under Wine with LC_ALL=zh_CN.UTF-8 (a "
                     "locale that exists, LOCPATH), or on a Chinese Windows\n",
                     ActiveCodePage(), kChineseCodePage);
        std::exit(1);
    }
    AfxWinInit(argv0, ZandrelResources());
}

}  // namespace zandrel
