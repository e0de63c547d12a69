#include "core/dealerlink.h"

namespace tarvik {

namespace {
OtherDealerSystemLink* registeredLink = nullptr;
} // namespace

OtherDealerSystemLink* DealerSystemLink() {
    return registeredLink;
}

void SetDealerSystemLink(OtherDealerSystemLink* link) {
    registeredLink = link;
}

} // namespace tarvik
