#pragma once

// The manufacturer exchange forms' tests: a logged-in client on the demo database with the
// organisation's forms registered, and the small moves an operator makes in them.

#include "organisation/organisationforms.h"
#include "platform/data/clientdataset.h"
#include "testing/formstest.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

namespace tarvik::testing {

class ExchangeTest : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    // One field of every row, trimmed, in the set's order.
    static QStringList column(ClientDataSet* ds, const char* field) {
        QStringList out;
        if (!ds->Active()) return out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QString::fromUtf8(field)).AsString().trimmed();
        return out;
    }
    static bool moveTo(ClientDataSet* ds, const char* field, const QString& value) {
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QString::fromUtf8(field)).AsString().trimmed() == value) return true;
        return false;
    }
    // Typing into a box as the operator does (replacing what it holds), then leaving it.
    static void type(QWidget* box, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(box);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        emit edit->textEdited(text);
        leave(box);
    }
    static void leave(QWidget* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
};

} // namespace tarvik::testing
