#pragma once

// "单位概况": the dealer's master row, read-only.

#include "platform/ui/workforms.h"

#include <QColor>
#include <QHash>

namespace tarvik {

class Tdwgkf : public WorkForm {
    Q_OBJECT
  public:
    Tdwgkf();
    ~Tdwgkf() override;
    // Gives the sixteen contact and delivery controls a colour and a read-only state.
    void Init(const QColor& colour, bool readOnly);
    QWidget* control(const QString& field) const { return controls_.value(field.toLower()); }

  private:
    QHash<QString, QWidget*> controls_;
};

} // namespace tarvik
