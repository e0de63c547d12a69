/*
 * Shows one dealer's record as a scrollable page of labelled, read-only controls. The constructor
 * opens the shared dataset for the current dealer and builds a control for each listed field that
 * the result contains. The controls are kept by field name, which is how Init later finds the
 * contact and delivery ones to recolour them and set their read-only state.
 */
#include "administration/dwgk.h"

#include "administration/adminsql.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarvik {

namespace {

struct Shown {
    const char* field;
    const char* label;
};

// In the order the profile lists them.
const Shown kFields[] = {
    {"jxsh", "经销商号"},
    {"jxsmc", "名称"},
    {"jxsjc", "简称"},
    {"dz", "地址"},
    {"yb", "邮编"},
    {"szcs", "送货城市"},
    {"email", "电子邮箱"},
    {"wz", "网址"},
    {"dhqh", "区号"},
    {"cz", "传真"},
    {"khyh", "开户银行"},
    {"hm", "纳税识别号"},
    {"zh", "帐号"},
    {"kyrq", "启动日期"},
    {"szsf", "所在省份"},
    {"xdje", "保证金"},
    {"bz", "备注"},
    {"ssqy", "授权商圈"},
    {"lc", "运输里程"},
    {"dj", "形象店级别"},
    {"jxsgm", "规模"},
    {"yzzjed", "专项资金"},
    {"jhsb", "计划上报"},
    {"zdkc", "最低协议库存"},
    {"shdz", "收货地址"},
    {"shrxm", "收货人"},
    {"shrlxdh", "收货人电话"},
    {"shrlxdh2", "收货电话2"},
    {"QQ", "联系QQ"},
    {"lxr", "收件人"},
    {"lxrzw", "职务"},
    {"lxrdh", "联系电话"},
    {"djysrq", "验收日期"},
    {"xxymc", "信息员"},
    {"cnmc", "出纳"},
    {"zjlmc", "总经理"},
    {"ppjlmc", "品牌经理"},
    {"kjmc", "财务"},
    {"qhmc", "企划"},
    {"djjzrq", "4S截止日期"},
    {"cwlxrdh", "财务联系人电话"},
    {"ybnsr", "一般纳税人"},
    {"xsrx", "销售热线"},
};

// The subset that Init works on. Each name also stands in kFields, since only fields listed there
// get a control.
const char* const kContactFields[] = {"dhqh",  "cz", "szcs",  "dz",      "yb",   "lxr",      "lxrzw", "lxrdh",
                                      "email", "wz", "shrxm", "shrlxdh", "shdz", "shrlxdh2", "QQ",    "bz"};

} // namespace

Tdwgkf::Tdwgkf() {
    // The dataset belongs to the data module and outlives the form, so it is closed along with it.
    // The check on dm covers a close that comes after the data module is gone.
    releaseWhenClosed([] {
        if (dm) dm->cds_dwgk->Close();
    });
    setObjectName(QStringLiteral("dwgkf"));
    setWindowTitle(QStringLiteral("单位概况"));
    ClientDataSet* ds = dm->cds_dwgk;
    RunGuarded([ds] { OpenWith(*ds, AdminSql("company_profile"), {{QStringLiteral("jxsh"), DealerCode}}); });

    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    int i = 0;
    for (const Shown& s : kFields) {
        const QString field = QString::fromLatin1(s.field);
        // If the dataset did not open, no field passes and the page stays empty. A field absent
        // from the result is left out without leaving a gap, because i counts only the controls
        // placed.
        if (!ds->Active() || !ds->FindField(field)) continue;
        QWidget* control = CreateBoundControl(
            ds,
            {.field = field, .label = QString::fromUtf8(s.label), .editor = Editor::Text, .readOnly = true});
        control->setEnabled(true);
        // An enabled, read-only line edit still lets the user select and copy its text, which a
        // disabled one would not.
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setReadOnly(true);
        // Keys are lower case to match control(), so "QQ" and "qq" find the same widget.
        controls_.insert(field.toLower(), control);
        // Three label and control pairs share a row. For i = 7 the row is 7 / 3 = 2 and the label
        // column (7 % 3) * 2 = 2, with the control in column 3.
        grid->addWidget(new QLabel(QString::fromUtf8(s.label)), i / 3, (i % 3) * 2, Qt::AlignRight);
        grid->addWidget(control, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    scroll->setWidget(page);
    outer->addWidget(scroll);
}

Tdwgkf::~Tdwgkf() = default;

void Tdwgkf::Init(const QColor& colour, bool readOnly) {
    for (const char* f : kContactFields) {
        QWidget* c = control(QString::fromLatin1(f));
        if (!c) continue;
        // The palette is copied and only its Base colour changed, so the control's other colours
        // survive. The read-only state reaches line edits only.
        QPalette p = c->palette();
        p.setColor(QPalette::Base, colour);
        c->setPalette(p);
        if (auto* edit = qobject_cast<QLineEdit*>(c)) edit->setReadOnly(readOnly);
    }
}

} // namespace tarvik
