/*
 * Starts a new prospect from the customer type the user picks. Each button passes its visit way
 * and source kind to one method, which opens an empty row in the shared `cds_gkjdxj`, fills the
 * defaults and shows the editor over that row. The row has to be complete before the editor opens,
 * because the two sides meet in that dataset and the request carries little more than the source
 * kind.
 */
#include "prospects/khlx.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "prospects/khlistsql.h"
#include "prospects/prospectlinks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// A field the dataset lacks is skipped without an error, so a misspelt field name here goes
// unnoticed.
void put(ClientDataSet* ds, const char* field, const QString& value) {
    if (Field* f = ds->FindField(QLatin1String(field))) f->SetAsString(value);
}

} // namespace

// Expects a row already in insert or edit state. It leaves the salesperson `czy` and the sales
// type alone; `newProspect` sets those afterwards.
void FillNewProspectDefaults(ClientDataSet* p) {
    QString date, time;
    // One call supplies both arrival date and time, so the pair comes from the server and not from
    // the workstation clock.
    GetServerDate(&date, &time, true);
    put(p, "jxsh", DealerCode);
    put(p, "czydm", OperatorCode);
    put(p, "fgsh", BranchCode);
    put(p, "fgsjc", BranchShortName);
    put(p, "jqrq", date);
    put(p, "jqsj", time);
    put(p, "zhjg", QStringLiteral("待定"));
    put(p, "khlb", QString());
    put(p, "qh", DealerAreaCode);
    put(p, "sf", DealerProvince);
    put(p, "cs", DealerCity);
    put(p, "yb", DealerPostcode);
    put(p, "gcyq", QStringLiteral("近期"));
    put(p, "gcxz", QStringLiteral("观看新车"));
    put(p, "clspd", DealerCity);
}

Tkhlx_f::Tkhlx_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("khlx_f"));
    setWindowTitle(QStringLiteral("客户类型"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择客户类型"), this));
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    auto button = [&](const char* caption, const char* way, const char* kind) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        // Push buttons in a QDialog are auto-default, so without this the Enter key could start a
        // prospect by accident.
        b->setAutoDefault(false);
        row->addWidget(b);
        // The lambda outlives this call, so it captures its own string copies.
        const QString w = QString::fromUtf8(way), k = QString::fromLatin1(kind);
        connect(b, &QPushButton::clicked, this, [this, w, k] { newProspect(w, k); });
        return b;
    };
    ShowroomButton = button("来店客户", "来店", "ld");
    CallerButton = button("来电客户", "来电", "lp");
    OutletButton = button("二级网点客户", "二级网点", "wd");
    readDefaultSalesType();
}

// Runs once, in the constructor. An empty table leaves the type blank, while a failed query falls
// back to "直销", so the chooser still opens when the database refuses the query.
void Tkhlx_f::readDefaultSalesType() {
    try {
        PrivateQuery q;
        DefaultSalesType = q.open(KhListSql("sales_type_first")) ? q.text(QStringLiteral("mc")) : QString();
    } catch (const Error&) {
        LogCaught();
        DefaultSalesType = QStringLiteral("直销");
    }
}

void Tkhlx_f::newProspect(const QString& visitWay, const QString& sourceKind) {
    ClientDataSet* xj = dm->cds_gkjdxj;
    // Opening the statement without rows gives the dataset its columns and drops whatever an
    // earlier prospect left there.
    OpenWith(*xj, KhListSql("prospect_empty"));
    xj->Append();
    FillNewProspectDefaults(xj);
    put(xj, "czy", OperatorName);
    put(xj, "xxly", QString());
    put(xj, "lffs", visitWay);
    // The site profile wins over the type read at construction.
    put(xj, "xslx", CurrentSiteProfile().showroomSalesType ? QStringLiteral("展厅") : DefaultSalesType);
    // The chooser leaves the screen while the editor is modal, but the object stays alive until
    // `accept` ends it.
    hide();
    FormRequest editor{.className = QString::fromLatin1(kProspectEditor), .openMode = QStringLiteral("new")};
    editor.properties = {{QStringLiteral("SourceKind"), sourceKind}};
    // The follow-up entry is disabled by its caption, so this text has to match the one in the
    // editor.
    editor.disabled << QStringLiteral("跟进");
    ShowFormModal(editor);
    accept(); // the chooser closes with the editor, saved or not
}

} // namespace tarvik
