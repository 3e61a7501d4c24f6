/*
 * Maps each reconcile code to its fixed UTF-16 message, and joins a row's key column values into
 * the error context.
 */
#include "platform/core/ReconcileCode.h"

namespace corvane {

std::u16string_view reconcileText(ReconcileCode code) {
    switch (code) {
        case rcChangedMeanwhile:
            return u"记录已被其他用户修改，请重新查询后再修改";
        case rcDeletedMeanwhile:
            return u"记录已被其他用户删除";
        case rcConstraint:
            return u"违反数据约束(关键字重复或必填栏位为空)";
        case rcMalformedRow:
            return u"行的栏位数与栏位定义不符";
        case rcDatabaseError:
            return u"数据库错误";
        case rcNotPermitted:
            return u"没有此操作的权限";
    }
    // A value outside the enum falls out of the switch and gets an empty text.
    return u"";
}

std::u16string reconcileContext(const RowValues& values, std::span<const int> keyColumns) {
    std::u16string context;
    for (std::size_t i = 0; i < keyColumns.size(); ++i) {
        auto column = static_cast<std::size_t>(keyColumns[i]);
        // Stops at the first key column past the row's end, so that key and any later ones are
        // dropped.
        if (column >= values.size()) break;
        // For keys {0, 2} with values "A" and null, the result is "A||".
        if (i > 0) context += u"||";
        if (!values[column].isNullOrEmpty()) context += values[column].toWide();
    }
    return context;
}

}  // namespace corvane
