#include "dealerlink/dealerlinkforms.h"

#include "core/dispatch.h"
#include "dealerlink/copydispatch.h"
#include "dealerlink/webforms.h"

namespace tarvik {

namespace {

// The sales web site window as the menu makes it: once, on the address the menu hands it.
class SalesWebSiteWindow : public WebBrowserForm, public DispatchTarget {
  public:
    void DispatchArgument(const QString&, const QString& address) override { OpenAt(address); }
};

} // namespace

void RegisterDealerLinkForms() {
    static DealerSystemCopy link;
    SetDealerSystemLink(&link);
    Forms().add(QStringLiteral("TWebBrowserForm_f"), []() -> QWidget* {
        if (WebBrowserForm* open = SalesWebSite()) return open;
        return new SalesWebSiteWindow;
    });
}

} // namespace tarvik
