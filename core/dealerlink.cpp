/*
 * Holds the registered link and outside fetch as plain pointers that are handed out as they stand,
 * so whoever registers an object must unregister it before destroying it.
 */
#include "core/dealerlink.h"

#include "core/mainwindow.h"
#include "platform/data/clientdataset.h"

namespace tarvik {

namespace {
OtherDealerSystemLink* registeredLink = nullptr;
OutsideSystemFetch* registeredFetch = nullptr;
} // namespace

OtherDealerSystemLink* DealerSystemLink() {
    return registeredLink;
}

ClientDataSet* LinkWorkDataSet() {
    MainWindowBase* main = MainWindowBase::current();
    // Also null when the main window has no dataset of that name.
    return main ? main->findChild<ClientDataSet*>(QStringLiteral("copy_cds")) : nullptr;
}

OutsideSystemFetch* OutsideFetch() {
    return registeredFetch;
}

void SetOutsideFetch(OutsideSystemFetch* fetch) {
    registeredFetch = fetch;
}

void SetDealerSystemLink(OtherDealerSystemLink* link) {
    registeredLink = link;
}

} // namespace tarvik
