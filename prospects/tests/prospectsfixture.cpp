#include "prospects/tests/prospectsfixture.h"

#include "core/mainf.h"
#include "core/sharedroutines.h"
#include "prospects/gkjd.h"
#include "prospects/gkjdtjmx.h"
#include "prospects/khlx.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace tarvik::testing {

FakeForm::FakeForm(const QString& className) {
    setObjectName(className);
    auto* row = new QHBoxLayout(this);
    for (const char* caption : {"保存", "跟进", "审核", "撤销审核"}) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        const QString c = b->text();
        connect(b, &QPushButton::clicked, this, [this, c] { pressed << c; });
        row->addWidget(b);
    }
    auto* level = new QComboBox(this);
    level->setObjectName(QStringLiteral("khlb"));
    row->addWidget(level);
}

// An absent caption also gives false, so false alone does not prove that the button exists.
bool FakeForm::buttonEnabled(const QString& caption) const {
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b->text() == caption) return b->isEnabled();
    return false;
}

bool FakeForm::levelReadOnly() const {
    // A property that was not set reads as false.
    return findChild<QComboBox*>(QStringLiteral("khlb"))->property("readOnly").toBool();
}

void ProspectsTest::registerForms(FormRegistry& registry) {
    registry.add(QStringLiteral("Tgkjdf"), [] { return new Tgkjdf; });
    registry.add(QStringLiteral("Tkhlx_f"), [] { return new Tkhlx_f; });
    registry.add(QStringLiteral("Tgkjdtjmxf"), [] { return new Tgkjdtjmxf; });
    for (const char* cls : {"Tgkjdxjf", "Tgkjdgjf", "Tfdx", "Tpzjgf", "Tjsjl_f"}) {
        const QString name = QString::fromLatin1(cls);
        // The name is captured by value because the factory runs after the loop has ended.
        registry.add(name, [name] { return new FakeForm(name); });
    }
}

} // namespace tarvik::testing
