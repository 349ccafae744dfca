/*
 * Builds the text of a system field from the print context. The prefix goes before the value,
 * except for Continued, which prints the prefix alone or nothing at all.
 */
#include "report/engine/TReportSysData.h"

namespace kv {

QString TReportSysData::Text(const TPrintContext &context) const
{
    QString value;
    switch (kind_) {
    case Kind::PageNumber:
        value = QString::number(context.pageNumber);
        break;
    case Kind::DateTime:
        // The date and time are formatted with the context's locale in its short form, not the
        // system's.
        value = context.locale.toString(context.printDateTime, QLocale::ShortFormat);
        break;
    case Kind::Date:
        value = context.locale.toString(context.printDateTime.date(), QLocale::ShortFormat);
        break;
    case Kind::Time:
        value = context.locale.toString(context.printDateTime.time(), QLocale::ShortFormat);
        break;
    case Kind::ReportTitle:
        value = context.reportTitle;
        break;
    case Kind::DetailCount:
        value = QString::number(context.detailCount);
        break;
    case Kind::Continued:
        // When the band is not continued the text is empty, and an empty text prints nothing.
        return context.continued ? prefix_ : QString();
    }
    // A prefix "Pagina " and page 3 give "Pagina 3"; with no prefix the value stands alone.
    return prefix_ + value;
}

} // namespace kv
