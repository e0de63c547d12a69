/*
 * Lets the user tick which fields of a form are mandatory and stores the ticks as one set of rows.
 * The static entry point creates the dialog, gives it the form key and category, loads the stored
 * ticks and runs it modally. Key and category must be set before the load, because both reading
 * and saving select by them. List rows and candidates_ share one index, and that is how a tick
 * finds its field code and title again on saving.
 */
#include "prospects/btx.h"

#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/ui/errorboundary.h"
#include "prospects/khdasql.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The destructor puts the cursor back on each way out of the scope, also when the save throws.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

Tbtx_f::Tbtx_f(QVector<QPair<QString, QString>> candidates, QWidget* parent)
    : QDialog(parent), candidates_(std::move(candidates)) {
    setObjectName(QStringLiteral("btx_f"));
    setWindowTitle(QStringLiteral("必填项设置"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("请打勾选择需要必填的项"), this));
    Items = new QListWidget(this);
    Items->setObjectName(QStringLiteral("items"));
    outer->addWidget(Items, 1);
    auto* buttons = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("全选"), this);
    auto* none = new QPushButton(QStringLiteral("全不选"), this);
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    for (QPushButton* b : {all, none, ok, cancel})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(all, &QPushButton::clicked, this, [this] { SelectAllClick(); });
    connect(none, &QPushButton::clicked, this, [this] { SelectNoneClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { OkClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tbtx_f::ShowRequiredFieldSettings(const QVector<QPair<QString, QString>>& candidates,
                                       const QString& formKey, const QString& category, QWidget* parent) {
    Tbtx_f dialog(candidates, parent);
    dialog.SettingsFormKey = formKey;
    dialog.SettingsCategory = category;
    RunGuarded([&] { dialog.load(); });
    ExecModal(dialog);
}

void Tbtx_f::load() {
    PrivateQuery q;
    q.open(KhdaSql("required_fields"), {{QStringLiteral("jxsh"), DealerCode},
                                        {QStringLiteral("fgsh"), BranchCode},
                                        {QStringLiteral("form"), SettingsFormKey},
                                        {QStringLiteral("lb"), SettingsCategory}});
    QSet<QString> held;
    // Stored codes are trimmed and lower-cased before the comparison, so a stored "KHMC " ticks
    // the candidate "khmc". The candidate's code is lower-cased only, so it must come without
    // padding.
    for (q->First(); !q->Eof(); q->Next())
        held.insert(q->FieldByName(QStringLiteral("dm")).AsString().trimmed().toLower());
    // Clearing first lets a second load rebuild the list without doubling rows. The rows must then
    // follow the order of candidates_.
    Items->clear();
    for (const auto& c : candidates_) {
        auto* item = new QListWidgetItem(c.second, Items);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(held.contains(c.first.toLower()) ? Qt::Checked : Qt::Unchecked);
    }
}

void Tbtx_f::SelectAllClick() {
    for (int i = 0; i < Items->count(); ++i)
        Items->item(i)->setCheckState(Qt::Checked);
}

void Tbtx_f::SelectNoneClick() {
    for (int i = 0; i < Items->count(); ++i)
        Items->item(i)->setCheckState(Qt::Unchecked);
}

void Tbtx_f::OkClick() {
    // With no row ticked the text stays the clear statement alone, so an empty selection is a
    // valid save.
    WaitCursor wait;
    // The whole set of the key is replaced in one server transaction: it is saved whole or not at all.
    QString sql = KhdaSql("required_clear");
    Params params{{QStringLiteral("jxsh"), DealerCode},
                  {QStringLiteral("fgsh"), BranchCode},
                  {QStringLiteral("form"), SettingsFormKey},
                  {QStringLiteral("lb"), SettingsCategory}};
    const QString add = KhdaSql("required_add");
    for (int i = 0; i < Items->count() && i < candidates_.size(); ++i) {
        if (Items->item(i)->checkState() != Qt::Checked) continue;
        // The list index makes the parameter names of each row distinct, so all rows fit into one
        // text. With rows 0 and 2 ticked, the names are :dm0, :mc0, :dm2 and :mc2, while the four
        // key parameters are shared. The add statement must therefore hold no other parameter
        // beginning with :dm or :mc.
        const QString n = QString::number(i);
        QString row = add;
        row.replace(QStringLiteral(":dm"), QStringLiteral(":dm") + n)
            .replace(QStringLiteral(":mc"), QStringLiteral(":mc") + n);
        sql += QStringLiteral(";\n") + row;
        params.append({QStringLiteral("dm") + n, candidates_[i].first});
        params.append({QStringLiteral("mc") + n, candidates_[i].second});
    }
    PrivateQuery q;
    ExecuteWith(q.ds(), sql, params);
    ShowInfo(QStringLiteral("必填项设置成功。   "));
    // An exception from the save skips this line, so the dialog stays open with its ticks.
    accept();
}

} // namespace tarvik
