#pragma once

// The prospect picker: links a call record ("dhjl"), a test drive ("khscsj") or a showroom visit
// ("klb") to a prospect of the dealer that the operator may see.

#include "prospects/linkpicker.h"

#include <functional>

namespace tarvik {

class Tklgkf : public LinkPicker {
    Q_OBJECT
  public:
    Tklgkf(const QString& linkTarget, ClientDataSet* target, QWidget* parent = nullptr);

    // "dhjl": sets the entry form's sex pair ("男" or "女").
    std::function<void(const QString& sex)> SetSexPair;

  protected:
    QueryBuilder buildQuery() override;
    bool write() override;
};

} // namespace tarvik
