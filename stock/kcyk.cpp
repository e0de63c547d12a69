/*
 * Takes one stock move record through submission, audit and confirmation, working on the current
 * row of the shared dataset cds_ykgl. The editors are bound to that row, and the button handlers
 * add status, operator and server time through setField. The status field zt decides in FormShow
 * which buttons work: empty or "1" allows submitting, "1" auditing, "2" confirming. Submitting and
 * auditing save the row itself, while confirming runs a server statement with the record's number.
 * A step that succeeds reopens the dataset and closes with accept; any other way out passes the
 * question in done.
 */
#include "stock/kcyk.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/kcrules.h"
#include "stock/kcsql.h"
#include "platform/text/utf8.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tarvik {

namespace {


// The dataset belongs to the data module and outlives the dialog, so edits left in it would still
// be there after closing.
ClientDataSet& moves() {
    return *dm->cds_ykgl;
}

QString fieldText(const char* f) {
    return moves().FieldByName(QLatin1String(f)).AsString().trimmed();
}

// Edit is called only from the browse state, so a row that is already being inserted or edited
// keeps its state and its other pending values.
void setField(const char* f, const QString& v) {
    ClientDataSet& ds = moves();
    if (ds.State() == dsBrowse) ds.Edit();
    ds.FieldByName(QLatin1String(f)).SetAsString(v);
}

bool applyMoves() {
    return ApplyChanges(moves());
}

void refreshMoves() {
    ReopenQuietly(moves());
}

} // namespace

Tkcykf::Tkcykf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("kcykf"));
    setWindowTitle(S("移库"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int n = 0;
    // Three label and editor pairs fill each grid row. The fifth pair (n = 4) lands in row 1, with
    // its label in column 2 and its editor in column 3.
    auto place = [&](const char* label, QWidget* w) {
        grid->addWidget(new QLabel(S(label), this), n / 3, (n % 3) * 2, Qt::AlignRight);
        grid->addWidget(w, n / 3, (n % 3) * 2 + 1);
        ++n;
    };
    auto bound = [&](const char* label, const char* field, bool readOnly) {
        auto* e = new DBEdit(this);
        e->setObjectName(QLatin1String(field));
        e->setDataField(dm->cds_ykgl, QLatin1String(field));
        e->setReadOnly(readOnly);
        place(label, e);
        return e;
    };
    // These values are shown but not typed. The new outlet code xfdbh is among them because
    // OutletChosen derives it from the chosen short name.
    for (const auto& [label, field] :
         std::initializer_list<std::pair<const char*, const char*>>{{"流水号", "zyh"},
                                                                    {"底盘号", "dph"},
                                                                    {"车型", "xh"},
                                                                    {"配置", "pzlx"},
                                                                    {"颜色", "ys"},
                                                                    {"出库时间", "cksj"},
                                                                    {"入库时间", "rksj"},
                                                                    {"原库位", "ykw"},
                                                                    {"原销售网点", "yfdbh"},
                                                                    {"原网点简称", "yfgsjc"},
                                                                    {"原仓库", "yck"},
                                                                    {"新销售网点", "xfdbh"}})
        bound(label, field, true);
    auto* xz = new DBComboBox(this);
    xz->setObjectName(QStringLiteral("xz"));
    xz->setItems({S("代销"), S("买断"), S("样车"), S("交车")});
    xz->setListOnly(true);
    xz->setDataField(dm->cds_ykgl, QStringLiteral("xz"));
    xz_cmb = xz;
    place("性质", xz);
    xsj_edit = bound("价格", "xsj", false);
    // Typed values are accepted besides the listed ones. The lambda keeps only the statement's
    // pointer, which is fine for the string literals passed below but would not be for a temporary
    // string.
    auto list = [&](const char* label, const char* field, const char* statement) {
        auto* box = new DBComboBox(this);
        box->setObjectName(QLatin1String(field));
        box->setListOnly(false);
        box->setDataField(dm->cds_ykgl, QLatin1String(field));
        FillOnOpen(box, [statement] {
            return DistinctValues(StockSql(statement), {{QStringLiteral("jxsh"), DealerCode}}, false);
        });
        place(label, box);
        return box;
    };
    xkw_cmb = list("新库位", "xkw", "yk_locations");
    xck_cmb = list("新仓库", "xck", "yk_warehouses");
    ckr_edit = bound("出库经办人", "ckr", false);
    rkr_edit = bound("入库经办人", "rkr", false);
    memo_edit = bound("备注", "memo", false);
    // This box is not bound to a field: FormShow fills its text from xfgsjc, and a choice reaches
    // the record only as the code that OutletChosen writes.
    fgsjc_cmb = new DBComboBox(this);
    fgsjc_cmb->setObjectName(QStringLiteral("fgsjc"));
    fgsjc_cmb->setListOnly(true);
    FillOnOpen(fgsjc_cmb, [] {
        // The first-level dealer is put in front of the queried outlets by hand; OutletChosen
        // gives it an empty outlet code.
        QStringList names{S("一级经销商")};
        names << DistinctValues(StockSql("yk_outlet_names"), {{QStringLiteral("jxsh"), DealerCode}}, false);
        return names;
    });
    connect(fgsjc_cmb, &DBComboBox::valueChosen, this,
            [this](const QString& v) { RunGuarded([this, v] { OutletChosen(v); }); });
    place("新网点简称", fgsjc_cmb);

    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    // The body runs through RunAction with the button's right code. Submitting and closing pass an
    // empty code, auditing and confirming each pass their own.
    auto button = [&](const char* caption, const char* name, const char* right, std::function<void()> body) {
        auto* b = new QPushButton(S(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                [right, body = std::move(body)] { RunAction(ActionSpec{.rightCode = S(right)}, body); });
        row->addWidget(b);
        return b;
    };
    tb_btn = button("提报", "tb_btn", "", [this] { tb_btnClick(); });
    sh_btn = button("审核", "sh_btn", "B050604", [this] { sh_btnClick(); });
    qr_btn = button("确认", "qr_btn", "B050603", [this] { qr_btnClick(); });
    close_btn = button("关闭", "close_btn", "", [this] { reject(); });
}

// The button states are worked out at every showing, because the current row and its status may
// differ from the last time.
void Tkcykf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void Tkcykf::FormShow() {
    fgsjc_cmb->setText(fieldText("xfgsjc"));
    // A closed or empty dataset counts as an empty status, the same as a record not yet submitted.
    // With "1" both submitting again and auditing are possible; with "2" only confirming is left
    // and the outlet can no longer be changed.
    const QString zt = moves().Active() && !moves().IsEmpty() ? fieldText("zt") : QString();
    tb_btn->setEnabled(zt.isEmpty() || zt == QLatin1String("1"));
    sh_btn->setEnabled(zt == QLatin1String("1"));
    qr_btn->setEnabled(zt == QLatin1String("2"));
    fgsjc_cmb->setEnabled(zt.isEmpty() || zt == QLatin1String("1"));
}

void Tkcykf::OutletChosen(const QString& shortName) {
    // The code stays empty for a blank name and for the first-level dealer, so choosing either
    // clears an outlet set earlier.
    QString code;
    if (!shortName.trimmed().isEmpty() && shortName != S("一级经销商"))
        QueryString(StockSql("yk_outlet_of_name"), QStringLiteral("fgsh"), code,
                    {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsjc"), shortName.trimmed()}});
    setField("xfdbh", code);
}

void Tkcykf::tb_btnClick() {
    if (fieldText("xkw").isEmpty()) {
        Say(S("请输入新仓库。"));
        xkw_cmb->setFocus();
        return;
    }
    if (fieldText("ckr").isEmpty()) {
        Say(S("请输入出库经办人。"));
        ckr_edit->setFocus();
        return;
    }
    QString date, time;
    GetServerDate(&date, &time, true);
    // Number, dealer, status, operator and time are given once, when the record is new. Submitting
    // an existing record again saves its edits and keeps these values. The number query gets the
    // first six characters of the server date as its prefix.
    if (EditMode == QLatin1String("new")) {
        PrivateQuery number;
        number.open(StockSql("yk_number"),
                    {{QStringLiteral("prefix"), date.left(6)}, {QStringLiteral("jxsh"), DealerCode}});
        setField("zyh", number.text(QStringLiteral("zyh")));
        setField("jxsh", DealerCode);
        setField("zt", QStringLiteral("1"));
        setField("czy1", OperatorName);
        setField("cksj", date + time);
    }
    // After a failed save the method returns without accept, so the form stays open with the
    // record.
    if (!applyMoves()) {
        Say(S("该移库纪录保存失败。"));
        return;
    }
    Say(S("该移库纪录保存成功。"));
    refreshMoves();
    accept();
}

// Status, auditor and time go to the server in the same save as any other pending edits of the
// row. The status "2" written here is what enables the confirm button at the next showing.
void Tkcykf::sh_btnClick() {
    if (!moves().Active()) return;
    QString date, time;
    GetServerDate(&date, &time, true);
    setField("zt", QStringLiteral("2"));
    setField("shr", OperatorName);
    setField("shsj", date + time);
    if (!applyMoves()) {
        Say(S("该移库纪录审核失败。"));
        return;
    }
    Say(S("该移库纪录审核成功。"));
    refreshMoves();
    accept();
}

void Tkcykf::qr_btnClick() {
    if (!moves().Active()) return;
    // Pending edits of the record (handlers, remark) are saved first; the move itself is one server
    // transaction that also refuses a vehicle no longer for sale.
    if (moves().State() != dsBrowse || moves().ChangeCount() > 0) {
        if (!applyMoves()) {
            Say(S("该移库纪录确认失败。"));
            return;
        }
    }
    QString date, time;
    GetServerDate(&date, &time, true);
    QString error;
    // The statement gets its values as parameters, and the record number is read from the current
    // row, so the dataset must not move before this call. A failure comes back as false with its
    // text in error.
    const bool ok = RunReporting(
        [&] {
            ExecuteWith(*dm->cds_tmp, StockSql("yk_confirm"),
                        {{QStringLiteral("zyh"), fieldText("zyh")},
                         {QStringLiteral("jxsh"), DealerCode},
                         {QStringLiteral("czy"), OperatorName},
                         {QStringLiteral("sj"), date + time}});
        },
        error);
    if (!ok) {
        // The server's reason goes on a second line, and only when there is one.
        MessageBox(S("该移库纪录确认失败。") + (error.isEmpty() ? QString() : QStringLiteral("\n") + error),
                   S("提示"), MsgIcon::Information);
        return;
    }
    Say(S("该移库纪录确认成功。"));
    refreshMoves();
    accept();
}

// Closing without success ends here, whether by the close button or by Escape. An open edit is
// finished first so that ChangeCount includes it. Accepted results skip the question because their
// handlers have already saved.
void Tkcykf::done(int result) {
    ClientDataSet& ds = moves();
    if (result != QDialog::Accepted && ds.Active()) {
        ds.CheckBrowseMode();
        if (ds.ChangeCount() > 0) {
            // "No" is the default answer, and anything but "Yes" returns before QDialog::done,
            // which keeps the dialog open.
            if (MessageBox(S("确认放弃保存当前信息吗？             "), S("警告信息"), MsgIcon::Question,
                           {mbYes, mbNo}, mbNo) != mbYes)
                return;
            // The dataset is shared, so the abandoned changes must be dropped here or a later save
            // would send them along.
            ds.CancelUpdates();
        }
    }
    QDialog::done(result);
}

} // namespace tarvik
