/*
 * Connects the dealer link to the client at registration: it hands over the copy link and the
 * editors' fetch object, and registers the sales web site form.
 */
#include "dealerlink/dealerlinkforms.h"

#include "core/dispatch.h"
#include "dealerlink/copydispatch.h"
#include "dealerlink/outsideforms.h"
#include "dealerlink/webforms.h"
#include "prospects/gkjdxj.h"
#include "prospects/klnr.h"

namespace tarvik {

namespace {

// The sales web site window as the menu makes it: once, on the address the menu hands it.
class SalesWebSiteWindow : public WebBrowserForm, public DispatchTarget {
  public:
    void DispatchArgument(const QString&, const QString& address) override { OpenAt(address); }
};

// An editor of another type turns the cast into null, and the fetch then does nothing.
class OutsideFetchOfTheEditors : public OutsideSystemFetch {
  public:
    void FetchProspect(QWidget* editor) override {
        if (auto* e = qobject_cast<Tgkjdxjf*>(editor)) FetchOutsideProspect(*e);
    }
    void FetchReception(QWidget* editor) override {
        if (auto* e = qobject_cast<Tklnrf*>(editor)) FetchOutsideReception(*e);
    }
};

} // namespace

void RegisterDealerLinkForms() {
    // Static, because the addresses of link and fetch are passed on and must outlive this call.
    static DealerSystemCopy link;
    SetDealerSystemLink(&link);
    static OutsideFetchOfTheEditors fetch;
    SetOutsideFetch(&fetch);
    Forms().add(QStringLiteral("TWebBrowserForm_f"), []() -> QWidget* {
        // An open window is handed back, so no second one is made.
        if (WebBrowserForm* open = SalesWebSite()) return open;
        return new SalesWebSiteWindow;
    });
}

} // namespace tarvik
