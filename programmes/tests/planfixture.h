#pragma once

// The plan forms on the demo database: a list of a family opened (and searched), its rows, a plan's
// stored columns.
#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "programmes/planfamily.h"
#include "programmes/planlist.h"
#include "programmes/programmeforms.h"
#include "testing/formstest.h"

#include <gtest/gtest.h>

namespace tarvik::testing {

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The attachment server of a test (a loopback FTP server on `port`, password "pw", base folder "fj/"),
// as the login's settings would name it.
inline void UseAttachmentServer(quint16 port) {
    dm->ServerAddress = QStringLiteral("127.0.0.1");
    dm->FtpPort = port;
    dm->FtpUser = QStringLiteral("dealer");
    dm->FtpPassword = QStringLiteral("pw");
    dm->FtpBaseFolder = QStringLiteral("fj/");
}

class PlanForms : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterProgrammeForms();
    }
    void TearDown() override {
        SetShellOpener(nullptr);
        FormsTest::TearDown();
    }
    PlanListForm* openList(PlanKind kind) {
        auto* list = qobject_cast<PlanListForm*>(Forms().create(QString::fromLatin1(Family(kind).listForm)));
        list->show();
        return list;
    }
    PlanListForm* searched(PlanKind kind) {
        PlanListForm* list = openList(kind);
        list->SearchAction->run();
        return list;
    }
    static QStringList column(ClientDataSet* ds, const char* field) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QLatin1String(field)).AsString().trimmed();
        return out;
    }
    static void standOn(PlanListForm* list, const char* zyh) {
        ASSERT_TRUE(list->planSet()->Locate(QStringLiteral("zyh"), QString::fromLatin1(zyh))) << zyh;
    }
    QString plan(PlanKind kind, const char* column, const char* zyh) {
        return text(QStringLiteral("select %1 from %2 where zyh = '%3'")
                        .arg(QLatin1String(column), QLatin1String(Family(kind).headerTable), QLatin1String(zyh)));
    }
    // The display text of a column in the current row.
    static QString shown(PlanListForm* list, const char* field) {
        ClientDataSet* ds = list->planSet();
        return ds->FieldByName(QLatin1String(field)).DisplayText();
    }
};


} // namespace tarvik::testing
