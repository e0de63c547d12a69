/*
 * Shows the suppliers of both order kinds on two read-only tabs; the kind passed in only picks the
 * tab that is in front. All the work is done in the constructor, which copies the settings into
 * plain line edits, so a change of the settings shows only in a newly built dialog.
 */
#include "insurance/jpddgysxx.h"

#include "core/formparts.h"
#include "insurance/jpddrules.h"
#include "platform/text/utf8.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

Tjpdd_gysxx_f::Tjpdd_gysxx_f(const QString& kind, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("jpdd_gysxx_f"));
    setWindowTitle(S("供应商信息"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto page = [this](const QString& pageKind, const char* caption) {
        const AccessorySupplier s = LoadAccessorySupplier(pageKind);
        auto* w = new QWidget(PageControl1);
        auto* form = new QFormLayout(w);
        auto row = [&](const char* label, const QString& value) {
            auto* e = new QLineEdit(value, w);
            e->setReadOnly(true);
            e->setMinimumWidth(260);
            form->addRow(S(label), e);
        };
        row("公司名称：", s.name);
        row("联系电话：", s.phone);
        row("联系人：", s.contact);
        // The bank and account are loaded for either kind, but only the care-product tab has rows
        // for them.
        if (pageKind == QLatin1String("3")) {
            row("开户银行：", s.bank);
            row("帐号：", s.account);
        }
        PageControl1->addTab(w, S(caption));
    };
    page(QStringLiteral("2"), "精品供应商");
    page(QStringLiteral("3"), "养护品供应商");
    // The index relies on the order of the two page() calls above: kind "3" is tab 1, and any
    // other kind falls to tab 0.
    PageControl1->setCurrentIndex(kind == QLatin1String("3") ? 1 : 0);
    layout->addWidget(PageControl1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddRowButton(buttons, this, "Close_btn", "关闭", [this] { reject(); });
    layout->addLayout(buttons);
}

} // namespace tarvik
