/*
 * Turns a TDBGrid into tab-separated text and puts it on the clipboard. CopyDBGridToClipboard sets
 * a busy cursor and shows a progress box, has DBGridText build the text, and passes the result to
 * PutStreamOnClipboard. DBGridText walks the dataset's current record across all records or the
 * selected rows, and reads each row through the grid's model. Dataset controls stay disabled
 * during the walk, and the progress box stays shown until a scope guard hides it, on every return
 * including a cancel.
 */
#include "ui/dbcontrols/GridExport.h"

#include "domain/global/TProgressBox.h"
#include "engine/dataset/TDataSet.h"
#include "platform/ui/Ui.h"
#include "ui/dbcontrols/TDBGrid.h"
#include "ui/dbcontrols/TDataSetTableModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kv {

namespace {

const QString ExportCaption = QStringLiteral("Copying to clipboard....");
const QString SelectionQuestion =
    QStringLiteral("Do you want to copy the selection only (Yes)\ror the entire table (No) ?");

// Hourglass with arrow while the export runs: the window stays usable.
class AppStartCursor {
public:
    AppStartCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~AppStartCursor() { QGuiApplication::restoreOverrideCursor(); }
    AppStartCursor(const AppStartCursor &) = delete;
    AppStartCursor &operator=(const AppStartCursor &) = delete;
};

void appendLine(QByteArray &stream, const QStringList &values)
{
    stream += values.join(QLatin1Char('\t')).toUtf8();
    stream += "\r\n";
}

// Reads the dataset's current record through the model's columns, so the caller positions the
// record first; a column without a field gives an empty cell.
QStringList rowValues(const TDataSetTableModel &model)
{
    QStringList values;
    for (int column = 0; column < model.columnCount(); ++column) {
        const TField *field = model.columnField(column);
        values.append(field ? field->Text() : QString());
    }
    return values;
}

} // namespace

std::optional<QByteArray> DBGridText(TDBGrid &grid, TProgressBox &box)
{
    TDataSet *dataSet = grid.DataSet();
    const TDataSetTableModel &model = *grid.dataModel();
    QByteArray stream;

    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles.append(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    appendLine(stream, titles);
    if (box.StepProgress(5))
        return std::nullopt;

    if (dataSet && dataSet->Active()) {
        QList<int> rows = grid.SelectedRows();
        // Any answer other than Yes clears the selection, so the whole table is exported.
        if (!rows.isEmpty() && Ui::instance().messageDlg(SelectionQuestion, MsgDlgType::Confirmation,
                                                         MsgDlgBtn::Yes | MsgDlgBtn::No) != ModalResult::Yes)
            rows.clear();
        dataSet->DisableControls();
        // Re-enables the controls on every return, including a cancel partway through the walk.
        struct EnableOnExit {
            TDataSet *dataSet;
            ~EnableOnExit() { dataSet->EnableControls(); }
        } enableOnExit{dataSet};
        if (rows.isEmpty()) {
            // Spreads 85 over the records; 170 records step 0.5 each. With no records the loop
            // does not run, so the zero step is never used.
            const double step = dataSet->RecordCount() > 0 ? 85.0 / dataSet->RecordCount() : 0;
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
                if (box.StepProgress(step))
                    return std::nullopt;
                appendLine(stream, rowValues(model));
            }
        } else {
            // rows is non-empty in this branch, so the division is never by zero.
            const double step = 85.0 / rows.size();
            for (int row : rows) {
                if (box.StepProgress(step))
                    return std::nullopt;
                // Grid rows are 0-based and record numbers 1-based: row 0 is record 1.
                dataSet->SetRecNo(row + 1);
                appendLine(stream, rowValues(model));
            }
        }
    }
    // The closing zero byte is added here and removed again by PutStreamOnClipboard for text.
    stream += '\0';
    return stream;
}

void CopyDBGridToClipboard(TDBGrid *grid)
{
    if (!grid)
        return;
    AppStartCursor cursor;
    TProgressBox box;
    box.setCaption(ExportCaption);
    box.setPosition(0);
    box.Show();
    struct HideOnExit {
        TProgressBox &box;
        ~HideOnExit() { box.Hide(); }
    } hideOnExit{box};
    const std::optional<QByteArray> text = DBGridText(*grid, box);
    if (!text)
        return;
    PutStreamOnClipboard(CF_TEXT, *text);
    // The last 10 of the progress follow the clipboard write, which brings the total to 100.
    box.StepProgress(10);
}

void PutStreamOnClipboard(const QString &format, const QByteArray &stream)
{
    auto data = std::make_unique<QMimeData>();
    if (format == CF_TEXT) {
        QByteArray text = stream;
        // Drops only the one trailing zero byte added by DBGridText before the UTF-8 text is
        // decoded.
        if (text.endsWith('\0'))
            text.chop(1);
        data->setText(QString::fromUtf8(text));
    } else {
        data->setData(format, stream);
    }
    // The clipboard takes ownership of the mime data, so the unique_ptr releases it.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

} // namespace kv
