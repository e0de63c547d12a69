#pragma once

// What the receiving tests share: the demo dealer on 17 December 2026 (its notes 2026110001,
// 2026120001 accepted and 2026120002 with two vehicles in transit), and a vehicle line put
// together in the editor's line dataset.

#include "platform/data/clientdataset.h"
#include "stock/stockforms.h"
#include "stock/tests/stockfixture.h"
#include "testing/scopedfixedclock.h"

#include <memory>

namespace tarvik::testing {

class ReceivingTest : public StockFormTest {
  protected:
    void SetUp() override {
        StockFormTest::SetUp();
        clock_ = std::make_unique<ScopedFixedClock>(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0)));
        RegisterStockForms();
        ServerDateCompact = QStringLiteral("20261217");
    }
    void TearDown() override {
        clock_.reset();
        StockFormTest::TearDown();
    }
    // A complete vehicle of the demo's price list, appended to lines.
    static void appendVehicle(ClientDataSet* lines, const QString& dph,
                              const char* wlh = "YLS5015TAT26HHXWHT") {
        lines->Append();
        const std::pair<const char*, QString> values[] = {{"dph", dph},
                                                          {"wlh", QString::fromUtf8(wlh)},
                                                          {"cx", S("远澜S5")},
                                                          {"jj", S("125000")},
                                                          {"kdrq", S("20261217")},
                                                          {"fdjh", S("E") + dph.right(6)},
                                                          {"hgzh", S("H") + dph.right(6)},
                                                          {"scrq", S("20261120")},
                                                          {"clys", S("珍珠白")}};
        for (const auto& [f, v] : values)
            lines->FieldByName(QLatin1String(f)).SetAsString(v);
        lines->Post();
    }
    std::unique_ptr<ScopedFixedClock> clock_;
};

} // namespace tarvik::testing
