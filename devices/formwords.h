#pragma once

// The message boxes the subsystem's forms show: information under "提示", warnings under "警告"; and
// what closing an unsaved entry does.

class QString;

namespace tarvik {

class ClientDataSet;

void Tell(const QString& text);
void Warn(const QString& text);

// Closing an entry without saving: the row being edited and every unapplied change of its dataset go.
void DropUnsaved(ClientDataSet* ds);
// Posts and applies the row being edited: "信息保存成功。" and true, or "信息保存失败。" and false.
bool SaveRowAndTell(ClientDataSet* ds);

} // namespace tarvik
