#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <optional>

namespace kv {

class ProgrammeSession;
struct BatchResult;

// The batches of the open programme, one row each: what the grower chose (cultivar,
// origin, size, method, market date, bulbs; the last three edited in place) and what
// the plan makes of it (dates with their ISO weeks, boxes, trays, status). A late or
// unplannable batch shows in colour with its messages as the tip. SortRole gives each
// column's value for sorting (dates as dates, counts as numbers).
class ProgrammeBatchModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        CultivarColumn,
        OriginColumn,
        SizeColumn,
        MethodColumn,
        MarketDateColumn,
        BulbsColumn,
        GStageColumn,
        GStageWeekColumn,
        CoolingColumn,
        CoolingWeekColumn,
        HousingColumn,
        HousingWeekColumn,
        HarvestEndColumn,
        HarvestEndWeekColumn,
        BoxesColumn,
        TraysColumn,
        StatusColumn,
        ColumnCount
    };
    static constexpr int SortRole = Qt::UserRole + 1;
    static inline const QColor LateColor{0xFF, 0xD0, 0x90};
    static inline const QColor UnplannableColor{0xF4, 0xA8, 0xA8};

    explicit ProgrammeBatchModel(ProgrammeSession &session, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static QStringList methodNames();
    // "wk 44".
    static QString weekText(const QDate &date);
    // A market date as the grower types it: a date ("12-2-2027", "2027-02-12") or an ISO
    // week ("wk 7", "wk 7 2027", "2027-W07"), which means its Friday; a week without a
    // year is the one nearest the season's new year. nullopt for anything else.
    static std::optional<QDate> parseMarketDate(const QString &text, int season);
    // "te laat (3 dagen)", "niet planbaar", ...
    static QString statusText(const BatchResult &batch);

    // The session's programme changed: rows added or removed, or every value anew.
    void refresh();

private:
    QVariant display(int row, int column) const;
    QVariant sortValue(int row, int column) const;

    ProgrammeSession &session_;
    int rows_ = 0;
};

} // namespace kv
