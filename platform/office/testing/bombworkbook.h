#pragma once
// Workbooks that are small on disk and inflate to far more than any import reads ("zip bombs"), for
// the tests of the workbook reader and of the imports over it. The sheet is written as deflate
// blocks that each start afresh, so one block of blanks stands for every copy of it and a gigabyte
// of blanks costs a kilobyte per megabyte on disk and no time to make.
//
//   WriteBombWorkbook(path, {"职员工号", "职员名称"}, {"0001", "周七"});

#include <QString>
#include <QStringList>

namespace tarvik::testing {

struct BombShape {
    enum Blanks { Spaces, EmptyCells, StyledCells } blanks = Spaces;
    qint64 blankBytes = qint64(1) << 30; // inflated bytes of blanks between the titles and the line
    bool honestSizes = true;             // false: the entry declares a few kilobytes
};

// A workbook of one sheet "Sheet1": the titles in row 1, the blanks, then the line in row 2; true
// when it was written.
bool WriteBombWorkbook(const QString& path, const QStringList& titles, const QStringList& line,
                       const BombShape& shape = BombShape());

} // namespace tarvik::testing
