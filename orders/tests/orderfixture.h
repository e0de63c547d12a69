#pragma once

// What the order form tests share: the logged-in client on the demo database with the order forms
// registered, scripted boxes, and reading and writing the database directly.

#include "core/datam.h"
#include "core/pub.h"
#include "core/testing/formstest.h"
#include "orders/orderforms.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/win/system.h"

#include "buildpaths.h"

#include <QDir>
#include <QFile>

namespace tarvik::testing {

class OrderFormTest : public FormsTest {
  protected:
    void registerForms(FormRegistry&) override {
        FormRegistry* run = &registry_;
        SetFormRegistry(run);
        RegisterOrderForms();
    }
    // A report template of the program put beside it, where printing reads it.
    static bool installReport(const char* name) {
        const QString folder = GetExeDir() + QStringLiteral("/report");
        QDir().mkpath(folder);
        QFile::remove(folder + u'/' + QLatin1String(name));
        return QFile::copy(QStringLiteral(TARVIK_REPORT_RESOURCES "/") + QLatin1String(name),
                           folder + u'/' + QLatin1String(name));
    }
    static QStringList column(ClientDataSet* ds, const char* field) {
        QStringList values;
        if (!ds->Active()) return values;
        for (ds->First(); !ds->Eof(); ds->Next())
            values << ds->FieldByName(QLatin1String(field)).AsString().trimmed();
        return values;
    }
};

} // namespace tarvik::testing
