#pragma once

// The link with other vehicle makers' dealer systems, as the forms of this client use it: copying
// a document into or out of another system, and showing the manufacturer's web page in the
// embedded browser with fields of the page filled in. The subsystem of the link registers its
// implementation at start-up; until one is registered, DealerSystemLink() is null and the actions
// that need it say "该功能尚未提供。".

#include <QString>

class QWidget;

namespace tarvik {

class ClientDataSet;

class OtherDealerSystemLink {
  public:
    virtual ~OtherDealerSystemLink() = default;
    // Copies the current row of `source` (a document of `category`, e.g. "销售合同") into the
    // other system of `brand`; `work` is the main window's work dataset of the link. False when the
    // other system did not take it; throws when that system cannot be reached.
    virtual bool CopyToOtherSystem(const QString& brand, const QString& category, ClientDataSet& source,
                                   QWidget* form, ClientDataSet* work) = 0;
    // Reads `category` (e.g. "保险费用") of the current row out of the other system into `target`.
    virtual bool CopyFromOtherSystem(const QString& brand, const QString& category, ClientDataSet& target,
                                     QWidget* form, ClientDataSet* work) = 0;
    // The embedded browser ("webf"): navigates to the address, shows itself as a normal window and
    // returns once the page is complete.
    virtual void ShowPage(const QString& url) = 0;
    // Sets the value of the page's input element `id` as data (never as script). Throws when the
    // page has no such element or cannot be reached.
    virtual void SetPageField(const QString& id, const QString& value) = 0;
};

// The "取" of the prospect editor and of the showroom traffic editor: the outside system of the
// brands 上海大众 and 斯柯达, registered by the link's subsystem.
class OutsideSystemFetch {
  public:
    virtual ~OutsideSystemFetch() = default;
    virtual void FetchProspect(QWidget* prospectEditor) = 0;
    virtual void FetchReception(QWidget* trafficEditor) = 0;
};
OutsideSystemFetch* OutsideFetch(); // null when none is registered
void SetOutsideFetch(OutsideSystemFetch* fetch);

// The registered link, null when none.
OtherDealerSystemLink* DealerSystemLink();
// The main window's work dataset of the link ("copy_cds"); null without a main window.
ClientDataSet* LinkWorkDataSet();
// Registers the link (not owned; nullptr unregisters it).
void SetDealerSystemLink(OtherDealerSystemLink* link);

} // namespace tarvik
