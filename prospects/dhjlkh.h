#pragma once

// The customer-archive picker: links a call record ("dhjl") to a delivered customer's record, and
// fills the holder of a stored-value card ("icxxgr" a person, "icxxdw" a company).

#include "prospects/linkpicker.h"

namespace tarvik {

class Tdhjlkhf : public LinkPicker {
    Q_OBJECT
  public:
    Tdhjlkhf(const QString& linkTarget, ClientDataSet* target, QWidget* parent = nullptr);

  protected:
    QueryBuilder buildQuery() override;
    bool write() override;
};

} // namespace tarvik
