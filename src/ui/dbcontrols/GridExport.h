#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kv {

class TDBGrid;
class TProgressBox;

// The clipboard's text format.
inline const QString CF_TEXT = QStringLiteral("text/plain");

// A data grid as the text a spreadsheet takes: a line of column titles, then one line per
// record (the selected rows when the user asks for them), values separated by TAB, every
// line ended by CR LF, and one zero byte after the text. Progress goes 5 for the titles,
// 85 over the rows, 10 for the clipboard. Nothing when the user cancelled.
std::optional<QByteArray> DBGridText(TDBGrid &grid, TProgressBox &box);

// Exports the grid to the clipboard with a progress box ("Copying to clipboard....");
// Cancel leaves the clipboard as it was. The dataset stays where the walk ended.
void CopyDBGridToClipboard(TDBGrid *grid);

// Places the stream on the clipboard in the format. Text (CF_TEXT) goes as plain text
// without the closing zero byte, which no program on this desktop expects.
void PutStreamOnClipboard(const QString &format, const QByteArray &stream);

} // namespace kv
