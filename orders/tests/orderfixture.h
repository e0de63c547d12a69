#pragma once

// What the order form tests share: the logged-in client on the demo database with the order forms
// registered, scripted boxes, and reading and writing the database directly.

#include "core/datam.h"
#include "core/pub.h"
#include "orders/orderforms.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/win/system.h"
#include "testing/formstest.h"

#include "buildpaths.h"

#include <QDir>
#include <QLineEdit>
#include <memory>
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

// A list form of the orders made and shown, its dates from the first of December to the server's
// day; beforeList() prepares what the list reads as it is shown.
template <class List> class OrderListTest : public OrderFormTest {
  protected:
    void SetUp() override {
        OrderFormTest::SetUp();
        beforeList();
        list = std::make_unique<List>();
        list->show();
        list->DateFrom->setValue(QStringLiteral("20261201"));
        list->DateTo->setValue(QStringLiteral("20261217"));
    }
    void TearDown() override {
        list.reset();
        OrderFormTest::TearDown();
    }
    virtual void beforeList() {}
    // Text typed into an edit, as typing writes it into a bound field.
    static void type(QLineEdit* edit, const char* text) {
        edit->setText(QString::fromUtf8(text));
        emit edit->textEdited(edit->text());
    }
    std::unique_ptr<List> list;
};

} // namespace tarvik::testing
