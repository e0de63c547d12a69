#include "core/dealerlink.h"

#include "core/mainwindow.h"
#include "platform/data/clientdataset.h"

namespace tarvik {

namespace {
OtherDealerSystemLink* registeredLink = nullptr;
} // namespace

OtherDealerSystemLink* DealerSystemLink() {
    return registeredLink;
}

ClientDataSet* LinkWorkDataSet() {
    MainWindowBase* main = MainWindowBase::current();
    return main ? main->findChild<ClientDataSet*>(QStringLiteral("copy_cds")) : nullptr;
}

void SetDealerSystemLink(OtherDealerSystemLink* link) {
    registeredLink = link;
}

} // namespace tarvik
