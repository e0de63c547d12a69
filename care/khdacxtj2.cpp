/*
 * Collects the way an archive statistic is grouped and the conditions that narrow it, and turns
 * the conditions into a query. The table `kStatConditions` drives both ends: the constructor
 * builds a box for each entry and stores it in Boxes by name, and conditions() walks the same
 * table to read the boxes back. Names must therefore be unique and agree in both places. On OK,
 * onConfirm decides whether the dialog closes or comes back with its entries intact.
 */
#include "care/khdacxtj2.h"

#include "care/caresql.h"
#include "care/khdarules.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The kind picks the widget, and for Range also the clause. Contains and Equals both give a plain
// line edit; the substring match hangs on the separate contains flag, so a new Contains entry
// without `true` would compare for equality.
enum class Cond { Equals, Contains, DigitsOnly, Phone, Pick, Range };
struct StatCondition {
    const char* name;  // the box's object name (a range: name + "1" / "2")
    const char* label;
    // Goes into the SQL text and also names the bound parameter, so it must be a plain identifier.
    const char* column;
    Cond kind;
    bool contains = false;
};
// The condition boxes in their order; 联系人电话 filters the contact mobile `lxdh`.
const StatCondition kStatConditions[] = {
    {"cx", "车系", "cx", Cond::Equals},
    {"yhmc", "车主", "yhmc", Cond::Contains, true},
    {"sfzh", "身份证号", "sfzh", Cond::DigitsOnly},
    {"whcd", "学历", "whcd", Cond::Contains, true},
    {"zy", "职业", "zy", Cond::Contains, true},
    {"dz", "地址", "dz", Cond::Contains, true},
    {"xb", "性别", "xb", Cond::Pick},
    {"szqy", "地区", "szqy", Cond::Contains, true},
    {"dhqh", "区号", "dhqh", Cond::DigitsOnly},
    {"dwdh", "电话号码", "dwdh", Cond::Phone},
    {"jsy", "驾驶员", "jsy", Cond::Equals},
    {"jsydh", "驾驶员电话", "jsydh", Cond::Equals},
    {"lxr", "联系人", "lxr", Cond::Equals},
    {"lxdh", "联系人电话", "lxdh", Cond::Equals},
    {"clyt", "用途", "clyt", Cond::Pick},
    {"xh", "车型", "xh", Cond::Pick},
    {"clys", "车辆颜色", "clys", Cond::Pick},
    {"fdjh", "发动机号", "fdjh", Cond::Equals},
    {"scrq", "生产日期", "scrq", Cond::Range},
    {"xsrq", "销售日期", "xsrq", Cond::Range},
    {"lzrq", "领证日期", "lzrq", Cond::Range},
    {"tcrq", "交车日期", "tcrq", Cond::Range},
    {"cph", "车牌号", "cph", Cond::Contains, true},
    {"hgzh", "合格证号", "hgzh", Cond::Equals},
    {"gzrq", "跟踪日期", "gzrq", Cond::Range},
    {"tbrq", "保险日期", "tbrq", Cond::Range},
    {"dph", "底盘号", "dph", Cond::Equals},
};

// The date is in the compact form that readsAsDate accepts, so a box filled by a click counts as a
// complete date.
QString statToday() {
    return ServerDateCompact;
}

// MaskEdit is tried first so that its value() is used instead of the displayed text. A null widget
// fails each cast and reads as empty, so a name missing from Boxes simply adds no condition.
QString boxText(const QWidget* w) {
    if (const auto* m = qobject_cast<const MaskEdit*>(w)) return m->value().trimmed();
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text().trimmed();
    if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText().trimmed();
    return {};
}

// Accepts only a full, real calendar date: 20240229 passes, while 20240230 and 202402 do not.
bool readsAsDate(const QString& text) {
    return QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid();
}

} // namespace

Tkhdacxtjf2::Tkhdacxtjf2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("khdacxtjf2"));
    setWindowTitle(S("统计条件"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* outer = new QVBoxLayout(this);
    auto* modes = new QGroupBox(S("统计方式"), this);
    auto* modeGrid = new QGridLayout(modes);
    const QVector<ArchiveStatMode>& all = ArchiveStatModes();
    // Buttons are appended in the order of ArchiveStatModes, so the index from mode() is also an
    // index into that list. Object names count from 1: index 0 is RadioButton1.
    for (int i = 0; i < all.size(); ++i) {
        auto* rb = new QRadioButton(S(all[i].caption), modes);
        rb->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        modeGrid->addWidget(rb, i / 4, i % 4);
        Modes.append(rb);
    }
    outer->addWidget(modes);
    auto* boxes = new QGroupBox(S("统计条件"), this);
    auto* grid = new QGridLayout(boxes);
    int n = 0;
    // Three conditions to a row, each taking a label and a box column: n = 4 gives row 1, columns
    // 2 and 3.
    auto place = [&](const char* label, QWidget* w) {
        grid->addWidget(new QLabel(S(label), boxes), n / 3, (n % 3) * 2, Qt::AlignRight);
        grid->addWidget(w, n / 3, (n % 3) * 2 + 1);
        ++n;
    };
    auto dateBox = [this, boxes](const QString& name) {
        auto* m = new MaskEdit(QStringLiteral("!9999/99/99;0; "), boxes);
        m->setObjectName(name);
        // The filter lets eventFilter see the mouse press that fills the box with today's date.
        m->installEventFilter(this);
        Boxes.insert(name, m);
        return m;
    };
    for (const StatCondition& c : kStatConditions) {
        const QString name = QLatin1String(c.name);
        // A range is stored as two boxes and has no entry under its plain name: "scrq" is found as
        // scrq1 and scrq2.
        if (c.kind == Cond::Range) {
            auto* range = new QWidget(boxes);
            auto* row = new QHBoxLayout(range);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(dateBox(name + QLatin1Char('1')));
            row->addWidget(new QLabel(S("至"), range));
            row->addWidget(dateBox(name + QLatin1Char('2')));
            place(c.label, range);
            continue;
        }
        if (c.kind == Cond::Pick) {
            auto* box = new QComboBox(boxes);
            box->setObjectName(name);
            box->setEditable(true);
            // Only these two lists are fixed; those for `xh` and `clys` are queried in reset().
            // The boxes are editable, so other values can be typed too.
            if (name == QLatin1String("xb")) box->addItems({QString(), S("男"), S("女")});
            if (name == QLatin1String("clyt")) box->addItems({QString(), S("出租"), S("个人"), S("公务")});
            // The `cph` box comes later in the table than the pick boxes, so it is looked up when
            // the choice is made, not while connecting.
            connect(box, &QComboBox::activated, this, [this] { edit("cph")->setFocus(); });
            Boxes.insert(name, box);
            place(c.label, box);
            continue;
        }
        QLineEdit* e = nullptr;
        if (c.kind == Cond::DigitsOnly || c.kind == Cond::Phone) {
            auto* d = new DigitEdit(boxes);
            d->setClipboardKeys(false);
            d->setExtraChars(c.kind == Cond::Phone ? QStringLiteral("-") : QString());
            e = d;
        } else {
            e = new QLineEdit(boxes);
        }
        e->setObjectName(name);
        if (name == QLatin1String("szqy")) e->setToolTip(S("所属地区"));
        Boxes.insert(name, e);
        place(c.label, e);
    }
    outer->addWidget(boxes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(S("确定"), this);
    ok->setObjectName(QStringLiteral("ok_btn"));
    auto* cancel = new QPushButton(S("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel_btn"));
    for (QPushButton* b : {ok, cancel}) {
        // Keeps Enter in a condition box from pressing a button and ending the dialog early.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { confirmClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come last, as it works on the finished Boxes and Modes.
    reset();
}

// Gives null for an unknown name and for a pick box, which has to be fetched with combo().
QLineEdit* Tkhdacxtjf2::edit(const char* name) const {
    return qobject_cast<QLineEdit*>(Boxes.value(QLatin1String(name)));
}

QComboBox* Tkhdacxtjf2::combo(const char* name) const {
    return qobject_cast<QComboBox*>(Boxes.value(QLatin1String(name)));
}

MaskEdit* Tkhdacxtjf2::date(const char* name) const {
    return qobject_cast<MaskEdit*>(Boxes.value(QLatin1String(name)));
}

// Empties the boxes, reads the two queried pick lists anew and returns to the first mode.
void Tkhdacxtjf2::reset() {
    for (QWidget* w : Boxes) {
        if (auto* m = qobject_cast<MaskEdit*>(w))
            m->setValue(QString());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentText(QString());
    }
    // The pick lists of the dealer's price list and colours.
    auto fill = [](QComboBox* box, const char* statement, const Params& params) {
        // The leading empty entry lets the operator take a choice back. Duplicates are removed
        // after trimming, because "A" and "A " become equal only then.
        QStringList items{QString()};
        PrivateQuery q;
        QueryBuilder b(CareSql(statement), params);
        // The view compares characters; == on two plain char pointers would compare addresses.
        if (statement == QByteArrayView("price_models")) b.append(BranchFilterSql);
        q.open(b.sql(), b.params());
        for (q->First(); !q->Eof(); q->Next()) {
            const QString v = q->Fields(0).AsString().trimmed();
            if (!v.isEmpty()) items << v;
        }
        items.removeDuplicates();
        box->clear();
        box->addItems(items);
        box->setCurrentText(QString());
    };
    RunGuarded([&] {
        // The dealer code is wrapped as a pattern here, so D01 is bound as %D01%, unlike the plain
        // code in conditions().
        fill(combo("xh"), "price_models", {{QStringLiteral("jxsh"), QLatin1Char('%') + DealerCode + QLatin1Char('%')}});
        fill(combo("clys"), "colours", {});
    });
    setMode(0);
}

int Tkhdacxtjf2::mode() const {
    for (int i = 0; i < Modes.size(); ++i)
        if (Modes[i]->isChecked()) return i;
    return 0;
}

void Tkhdacxtjf2::setMode(int index) {
    // An index out of range falls back to the first button. Modes.first() is evaluated for a valid
    // index too, so the list of modes must not be empty.
    Modes.value(index, Modes.first())->setChecked(true);
}

QueryBuilder Tkhdacxtjf2::conditions(const QString& select) const {
    QueryBuilder q(select, {{QStringLiteral("jxsh"), DealerCode}});
    for (const StatCondition& c : kStatConditions) {
        const QString name = QLatin1String(c.name), column = QLatin1String(c.column);
        if (c.kind == Cond::Range) {
            const QString from = boxText(Boxes.value(name + QLatin1Char('1'))),
                          to = boxText(Boxes.value(name + QLatin1Char('2')));
            // A range counts only when both ends are valid dates; with one end blank or incomplete
            // the condition is left out. For `scrq` the clause reads "scrq between :scrq_1 and
            // :scrq_2", both ends included.
            if (readsAsDate(from) && readsAsDate(to))
                q.where(QStringLiteral("%1 between :%1_1 and :%1_2").arg(column),
                        {{column + QStringLiteral("_1"), from}, {column + QStringLiteral("_2"), to}});
            continue;
        }
        const QString value = boxText(Boxes.value(name));
        if (value.isEmpty()) continue;
        // A value for `yhmc` gives "instr(yhmc, :yhmc) > 0", one for `cx` gives "cx = :cx". Values
        // are bound as parameters, never put into the text.
        if (c.contains)
            q.where(QStringLiteral("instr(%1, :%1) > 0").arg(column), {{column, value}});
        else
            q.where(QStringLiteral("%1 = :%1").arg(column), {{column, value}});
    }
    return q;
}

void Tkhdacxtjf2::confirmClick() {
    // The dialog stays on top of other windows, so it is hidden before onConfirm runs and does not
    // cover what that may show. With no onConfirm set, OK just accepts.
    hide();
    if (!onConfirm || onConfirm())
        accept();
    else
        show();
}

bool Tkhdacxtjf2::eventFilter(QObject* watched, QEvent* event) {
    // A press in a date box replaces its content with today's date, then goes on to the base class
    // so the box still handles the click.
    if (event->type() == QEvent::MouseButtonPress)
        if (auto* m = qobject_cast<MaskEdit*>(watched)) m->setValue(statToday());
    return QDialog::eventFilter(watched, event);
}

} // namespace tarvik
