/*
 * Starts a used-car buyer prospect from the kind of visit the operator picks. A button click runs
 * newProspect inside RunGuarded, which appends a row with its defaults to dm2->cds_esc_gkjdxj,
 * hides the chooser and shows the buyer editor modally. The editor request carries only the mode
 * and the visit kind, so the row itself is handed over through that shared dataset and has to be
 * appended first.
 */
#include "usedcars/esckhlx.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/text/utf8.h"
#include "platform/ui/errorboundary.h"
#include "prospects/prospectlinks.h"
#include "usedcars/escparts.h"
#include "usedcars/escsql.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace tarvik {

void AppendNewUsedCarBuyer(const QString& visitWay) {
    ClientDataSet* xj = dm2->cds_esc_gkjdxj;
    OpenWith(*xj, EscSql("buyer_empty"));
    QString date, time;
    GetServerDate(&date, &time, true);
    xj->Append();
    EscPut(xj, "jxsh", DealerCode);
    EscPut(xj, "czydm", OperatorCode);
    EscPut(xj, "czy", OperatorName);
    EscPut(xj, "fgsh", BranchCode);
    EscPut(xj, "jqrq", ServerDateCompact);
    EscPut(xj, "jqsj", ServerTimeCompact);
    EscPut(xj, "zhjg", S("待定"));
    EscPut(xj, "khlb", S("A级"));
    EscPut(xj, "qh", DealerAreaCode);
    EscPut(xj, "sf", DealerProvince);
    EscPut(xj, "cs", DealerCity);
    EscPut(xj, "yb", DealerPostcode);
    EscPut(xj, "lffs", visitWay);
    // For "来电" and "二级网点" xq stays unset, although province, city, area code and postcode above
    // already hold the dealer's values.
    if (visitWay == S("来店")) EscPut(xj, "xq", DealerDistrict);
}

Tesc_khlx_f::Tesc_khlx_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("esc_khlx_f"));
    setWindowTitle(S("二手车客户类型"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(S("请选择客户类型"), this));
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    auto button = [&](const char* caption, const char* name) {
        auto* b = new QPushButton(S(caption), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default, so without this the Enter key could press
        // one of them and start a prospect by accident.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    ShowroomButton = button("&1.来店客户", "ld_btn");
    CallerButton = button("&2.来电客户", "lp_btn");
    OutletButton = button("&3.二级网点客户", "wd_btn");
    QuitButton = button("&0.退出", "quit_btn");
    const struct {
        QPushButton* button;
        const char* way;
        const char* kind;
    } kinds[] = {
        {ShowroomButton, "来店", "ld"}, {CallerButton, "来电", "lp"}, {OutletButton, "二级网点", "wd"}};
    for (const auto& k : kinds) {
        // The strings are copied because the click handlers outlive both k and the local kinds
        // array.
        const QString way = S(k.way), kind = QLatin1String(k.kind);
        connect(k.button, &QPushButton::clicked, this,
                [this, way, kind] { RunGuarded([this, way, kind] { newProspect(way, kind); }); });
    }
    connect(QuitButton, &QPushButton::clicked, this, &QDialog::reject);
    // Ctrl+digit presses the button of that digit while the chooser exists.
    const std::pair<const char*, QPushButton*> keys[] = {{"Ctrl+0", QuitButton},
                                                         {"Ctrl+1", ShowroomButton},
                                                         {"Ctrl+2", CallerButton},
                                                         {"Ctrl+3", OutletButton}};
    for (const auto& [key, target] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(QLatin1String(key)), this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, target, &QPushButton::click);
    }
}

void Tesc_khlx_f::newProspect(const QString& visitWay, const QString& visitKind) {
    AppendNewUsedCarBuyer(visitWay);
    hide();
    FormRequest editor{.className = QString::fromLatin1(kUsedCarBuyerEditor)};
    editor.properties = {{QStringLiteral("EditMode"), QStringLiteral("new")},
                         {QStringLiteral("VisitKind"), visitKind}};
    editor.disabled << S("跟进");
    ShowFormModal(editor);
    // Runs only after the modal editor has closed. The editor's result is not looked at, so the
    // chooser ends as accepted even when the editing was abandoned.
    accept();
}

} // namespace tarvik
