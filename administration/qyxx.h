#pragma once

// "区域信息": the dealer's sales regions that the prospect and customer forms offer.

#include "administration/grideditcycle.h"
#include "platform/ui/workforms.h"

#include <memory>

namespace tarvik {

class DataGrid;

class Tqyxxf : public WorkForm {
    Q_OBJECT
  public:
    Tqyxxf();
    ~Tqyxxf() override;
    DataGrid* Grid;
    std::unique_ptr<GridEditCycle> Cycle;
};

} // namespace tarvik
