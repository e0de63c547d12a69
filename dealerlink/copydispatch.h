#pragma once

// Copying the record an editor holds into another maker's dealer system, and values back: the
// dispatch by brand and category to the window copying of the mapping tables, the work-order
// copying of the repair system, and the routines of the makers' web pages. Registered as the
// client's link with other dealer systems (core/dealerlink.h).

#include "core/dealerlink.h"

#include <QString>

namespace tarvik {

class ClientDataSet;
using WindowId = quint64;

class DealerSystemCopy : public OtherDealerSystemLink {
  public:
    bool CopyToOtherSystem(const QString& brand, const QString& category, ClientDataSet& source,
                           QWidget* form, ClientDataSet* work) override;
    bool CopyFromOtherSystem(const QString& brand, const QString& category, ClientDataSet& target,
                             QWidget* form, ClientDataSet* work) override;
    void ShowPage(const QString& url) override;
    void SetPageField(const QString& id, const QString& value) override;
};

// The other program's top-level window; 0 after "请先启动<system>！" when the program does not run,
// or after "请开<window>窗口！" when its window is not found.
WindowId FindOtherSystemWindow(const QString& systemName, const QString& exeName, const QString& windowClass,
                               const QString& windowCaption, const QString& windowName);

} // namespace tarvik
