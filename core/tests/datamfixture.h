#pragma once

// The data module on a test server, logged in at the fixed clock, with a helper that opens a dataset
// on a statement of its own.
#include "core/sharedroutines.h"
#include "coretestfixture.h"

namespace tarvik::testing {

class DatamTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        module();
        LoginServerTime = QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15));
    }
    static void openSql(ClientDataSet* ds, const QString& sql) {
        ds->Close();
        ds->SetCommandText(sql);
        ds->Open();
    }
    static QVariant value(ClientDataSet* ds, const char* field) { return ds->FieldByName(field).Value(); }
};

} // namespace tarvik::testing
