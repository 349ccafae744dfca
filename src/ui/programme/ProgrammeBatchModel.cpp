/*
 * Shows the session's programme as a table, in which each row pairs a batch from
 * session_.programme() with the plan result at the same index in session_.result(). display
 * formats the visible text, sortValue gives a comparable value under SortRole, and data adds edit
 * values, colours, tooltips and alignment on top of these. setData parses the grower's input for
 * method, market date or bulbs, warns through the Ui about text it cannot read, and passes a
 * changed copy of the batch to the session, which plans it again. refresh brings rows_ back in
 * line with the number of results after the session has changed.
 */
#include "ui/programme/ProgrammeBatchModel.h"

#include "domain/programme/IsoWeek.h"
#include "platform/ui/Ui.h"
#include "ui/programme/ProgrammeSession.h"

#include <QBrush>
#include <QLocale>
#include <QRegularExpression>
#include <cstdlib>

namespace kv {

namespace {

// An invalid date leaves the cell empty; 12 February 2027 shows as "12-02-2027".
QString dateText(const QDate &date)
{
    return date.isValid() ? QLocale().toString(date, QStringLiteral("dd-MM-yyyy")) : QString();
}

// A missing count shows as an en dash; a present one is formatted with the locale's group
// separator.
QVariant count(const std::optional<qint64> &value)
{
    return value ? QVariant(QLocale().toString(*value)) : QVariant(QStringLiteral("\u2013"));
}

} // namespace

ProgrammeBatchModel::ProgrammeBatchModel(ProgrammeSession &session, QObject *parent)
    : QAbstractTableModel(parent), session_(session)
{
    // rows_ caches the result count so that refresh can tell a change in the number of rows from a
    // change in values.
    rows_ = int(session_.result().batches.size());
}

QStringList ProgrammeBatchModel::methodNames()
{
    // A name's index is the method number stored in a batch (0, 1 or 2), which setData accepts in
    // both directions.
    return {QStringLiteral("Grond"), QStringLiteral("Water"), QStringLiteral("IJstulpen")};
}

QString ProgrammeBatchModel::weekText(const QDate &date)
{
    // Only the ISO week number is shown, without its year.
    return date.isValid() ? QStringLiteral("wk %1").arg(IsoWeek::of(date).week) : QString();
}

std::optional<QDate> ProgrammeBatchModel::parseMarketDate(const QString &text, int season)
{
    const QString typed = text.trimmed();
    // Accepts "wk 7", "week 07" or "wk 7 2027": group 1 holds the week and the optional group 2 a
    // four-digit year. It is static, so it is compiled only once.
    static const QRegularExpression week(QStringLiteral("^(?:wk|week)\\s*(\\d{1,2})(?:\\s+(\\d{4}))?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (const auto match = week.match(typed); match.hasMatch()) {
        const int number = match.captured(1).toInt();
        // Without a year, both calendar years of the season are candidates; with a year, only that
        // year is.
        QList<int> years{season, season + 1};
        if (match.hasCaptured(2))
            years = {match.captured(2).toInt()};
        // A season Y/Y+1 runs from summer to summer: the week nearest to its new year.
        const QDate newYear(season + 1, 1, 1);
        std::optional<QDate> found;
        // Example for season 2026 and "wk 44": the Friday of week 44 in 2026 (30-10-2026) lies 63
        // days before 1-1-2027, while week 44 in 2027 lies about 300 days after it, so 2026 wins.
        // "wk 7" picks 19-02-2027 over 13-02-2026.
        for (const int year : years) {
            // Week 53 counts only in a year that has one; if no candidate year fits, the result is
            // nullopt.
            if (number < 1 || number > IsoWeek::weeksInYear(year))
                continue;
            const QDate friday = IsoWeek{year, number}.monday().addDays(4);
            // The comparison is strict, so when the distances tie the earlier year stays.
            if (!found || std::abs(friday.daysTo(newYear)) < std::abs(found->daysTo(newYear)))
                found = friday;
        }
        return found;
    }
    if (const auto friday = IsoWeek::parseFriday(typed))
        return friday;
    // Tried in order; "d" and "M" take one or two digits, so "12-2-2027" and "12-02-2027" both
    // parse.
    for (const char *format : {"d-M-yyyy", "yyyy-M-d", "d/M/yyyy", "d.M.yyyy"}) {
        const QDate date = QDate::fromString(typed, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

// Checks run in order of precedence: unplannable, then late, then a warning status, then missing
// boxes or trays, and "goed" only when none applies. lateDays 3 gives "te laat (3 dagen)".
QString ProgrammeBatchModel::statusText(const BatchResult &batch)
{
    if (!batch.counted())
        return QStringLiteral("niet planbaar");
    if (batch.lateDays > 0)
        return batch.lateDays == 1 ? QStringLiteral("te laat (1 dag)")
                                   : QStringLiteral("te laat (%1 dagen)").arg(batch.lateDays);
    if (batch.status == 1)
        return QStringLiteral("waarschuwing");
    // Both counts missing gives "geen kisten en trays"; otherwise the message names the one that
    // is missing.
    if (!batch.boxes || !batch.trays)
        return !batch.boxes && !batch.trays ? QStringLiteral("geen kisten en trays")
               : !batch.boxes               ? QStringLiteral("geen kisten")
                                            : QStringLiteral("geen trays");
    return QStringLiteral("goed");
}

int ProgrammeBatchModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : rows_;
}

int ProgrammeBatchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProgrammeBatchModel::display(int row, int column) const
{
    // Both lists are read at the same row; data has already checked the row against the result
    // list.
    const ProgrammeBatch &batch = session_.programme().batches.at(row);
    const BatchResult &result = session_.result().batches.at(row);
    // Computed dates are shown only for a batch that counted; an unplannable batch leaves them
    // empty.
    const bool planned = result.counted();
    switch (column) {
    case CultivarColumn:
        return batch.cultivar;
    case OriginColumn:
        return batch.origin;
    case SizeColumn:
        return batch.size;
    case MethodColumn:
        // QStringList::value gives an empty string for a method number outside the list.
        return methodNames().value(batch.method);
    case MarketDateColumn:
        return dateText(batch.marketDate);
    case BulbsColumn:
        return QLocale().toString(batch.bulbs);
    case GStageColumn:
        return planned ? dateText(result.gStage) : QString();
    case GStageWeekColumn:
        return planned ? weekText(result.gStage) : QString();
    case CoolingColumn:
        return planned ? dateText(result.coolingStart) : QString();
    case CoolingWeekColumn:
        return planned ? weekText(result.coolingStart) : QString();
    case HousingColumn:
        return planned ? dateText(result.housing) : QString();
    case HousingWeekColumn:
        return planned ? weekText(result.housing) : QString();
    case HarvestEndColumn:
        return planned ? dateText(result.harvestEnd) : QString();
    case HarvestEndWeekColumn:
        return planned ? weekText(result.harvestEnd) : QString();
    case BoxesColumn:
        return count(result.boxes);
    case TraysColumn:
        return count(result.trays);
    case StatusColumn:
        return statusText(result);
    default:
        return QVariant();
    }
}

QVariant ProgrammeBatchModel::sortValue(int row, int column) const
{
    const ProgrammeBatch &batch = session_.programme().batches.at(row);
    const BatchResult &result = session_.result().batches.at(row);
    // Unplanned batches get day 0, so in ascending order they come before every real date.
    const auto day = [&](const QDate &date) { return result.counted() ? date.toJulianDay() : qint64(0); };
    switch (column) {
    case MethodColumn:
        return batch.method;
    case MarketDateColumn:
        return batch.marketDate.toJulianDay();
    case BulbsColumn:
        return batch.bulbs;
    case GStageColumn:
    case GStageWeekColumn:
        return day(result.gStage);
    case CoolingColumn:
    case CoolingWeekColumn:
        return day(result.coolingStart);
    case HousingColumn:
    case HousingWeekColumn:
        return day(result.housing);
    case HarvestEndColumn:
    case HarvestEndWeekColumn:
        return day(result.harvestEnd);
    case BoxesColumn:
        // A missing count sorts as -1, below any real count.
        return result.boxes.value_or(-1);
    case TraysColumn:
        return result.trays.value_or(-1);
    case StatusColumn:
        // Lateness outweighs a warning as long as status is below 10: 3 days late gives 30, a
        // warning alone gives 1, and an unplannable batch gives 1000000 and sorts last.
        return result.counted() ? result.lateDays * 10 + result.status : 1000000;
    default:
        // Text columns sort on their lower-case display text, so case does not decide the order.
        return display(row, column).toString().toLower();
    }
}

QVariant ProgrammeBatchModel::data(const QModelIndex &index, int role) const
{
    // rows_ can lag behind the session's result until refresh runs, so the row is checked against
    // both counts.
    if (!index.isValid() || index.row() >= rows_ || index.row() >= session_.result().batches.size())
        return QVariant();
    const int row = index.row(), column = index.column();
    const BatchResult &result = session_.result().batches.at(row);
    switch (role) {
    case Qt::DisplayRole:
        return display(row, column);
    case Qt::EditRole:
        // The editor gets the method as its number and the bulbs as plain digits without group
        // separators.
        if (column == MethodColumn)
            return session_.programme().batches.at(row).method;
        if (column == BulbsColumn)
            return QString::number(session_.programme().batches.at(row).bulbs);
        return display(row, column);
    case SortRole:
        return sortValue(row, column);
    case Qt::BackgroundRole:
        // Only one colour applies: unplannable takes precedence over late.
        if (!result.counted())
            return QBrush(UnplannableColor);
        if (result.lateDays > 0)
            return QBrush(LateColor);
        return QVariant();
    case Qt::ToolTipRole: {
        QStringList tip;
        // The tip lists the lateness, then the result's own messages, then a note for each missing
        // count of a planned batch, one per line. An empty list gives no tooltip.
        if (result.lateDays > 0)
            tip << QStringLiteral("De oogst eindigt %1 na de marktdatum %2: het vroegste G-stadium laat "
                                  "geen eerdere oogst toe.")
                       .arg(result.lateDays == 1 ? QStringLiteral("1 dag")
                                                 : QStringLiteral("%1 dagen").arg(result.lateDays),
                            dateText(result.marketDate));
        tip << result.messages;
        if (!result.boxes && result.counted())
            tip << QStringLiteral(
                "De zift geeft geen aantal bollen per kist: de partij telt niet mee in de kisten.");
        if (!result.trays && result.counted())
            tip << QStringLiteral(
                "De zift geeft geen aantal bollen per tray voor deze methode: de partij telt "
                "niet mee in de trays.");
        return tip.isEmpty() ? QVariant() : QVariant(tip.join(QLatin1Char('\n')));
    }
    case Qt::TextAlignmentRole:
        // Right-aligns the bulbs column and every later column except status.
        return column >= BulbsColumn && column != StatusColumn && column != MarketDateColumn
                   ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                   : QVariant();
    default:
        return QVariant();
    }
}

bool ProgrammeBatchModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only edits in EditRole on rows the view knows about are taken.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows_)
        return false;
    const int row = index.row();
    // The change is made on a copy, and the session only receives it once the input has parsed.
    ProgrammeBatch batch = session_.programme().batches.at(row);
    const QString text = value.toString().trimmed();
    switch (index.column()) {
    case MethodColumn: {
        const int method =
            value.typeId() == QMetaType::Int ? value.toInt() : int(methodNames().indexOf(text));
        if (method < 0 || method > 2)
            return false;
        batch.method = method;
        break;
    }
    case MarketDateColumn: {
        // A bad date shows a warning and returns false, so the typed value is dropped.
        const auto date = parseMarketDate(text, session_.programme().season);
        if (!date) {
            Ui::instance().messageDlg(
                QStringLiteral("'%1' is geen datum of week. Typ een datum (12-02-2027) of "
                               "een week (wk 7).")
                    .arg(text),
                MsgDlgType::Warning, MsgDlgBtn::OK);
            return false;
        }
        batch.marketDate = *date;
        break;
    }
    case BulbsColumn: {
        bool ok = false;
        QString digits = text;
        // "12.500" and "12 500" both become 12500.
        digits.remove(QLocale().groupSeparator()).remove(QLatin1Char('.')).remove(QLatin1Char(' '));
        const qint64 bulbs = digits.toLongLong(&ok);
        // The count must lie between 1 and the qint32 maximum.
        if (!ok || bulbs < 1 || bulbs > std::numeric_limits<qint32>::max()) {
            Ui::instance().messageDlg(
                QStringLiteral("'%1' is geen aantal bollen. Typ een heel getal vanaf 1.").arg(text),
                MsgDlgType::Warning, MsgDlgBtn::OK);
            return false;
        }
        batch.bulbs = bulbs;
        break;
    }
    default:
        return false;
    }
    bool written = false;
    // written is set only after changeBatch returns, so setData reports true only for a stored
    // change.
    runGuarded([&] {
        session_.changeBatch(row, batch);
        written = true;
    });
    return written;
}

QVariant ProgrammeBatchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    // Titles follow the Column order; each "wk" belongs to the date column before it.
    static const char *const titles[ColumnCount] = {
        "Cultivar", "Herkomst", "Zift", "Methode",   "Marktdatum", "Bollen", "G-stadium", "wk",    "Koeling",
        "wk",       "Inhalen",  "wk",   "Oogsteind", "wk",         "Kisten", "Trays",     "Status"};
    if (role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(titles[section]);
    if (role == Qt::ToolTipRole && section == MarketDateColumn)
        return QStringLiteral("Het gewenste oogsteind: een datum of een week (wk 7)");
    return QVariant();
}

Qt::ItemFlags ProgrammeBatchModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only method, market date and bulbs are editable.
    if (index.isValid() && (index.column() == MethodColumn || index.column() == MarketDateColumn ||
                            index.column() == BulbsColumn))
        flags |= Qt::ItemIsEditable;
    return flags;
}

void ProgrammeBatchModel::refresh()
{
    const int rows = int(session_.result().batches.size());
    // A different row count resets the whole model, because it is not known which rows came or
    // went. With an equal count every cell is marked changed, and nothing is emitted when the
    // table is empty.
    if (rows != rows_) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    } else if (rows_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1));
    }
}

} // namespace kv
