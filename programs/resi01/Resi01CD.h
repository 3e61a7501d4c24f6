#pragma once

// TdmResi01, the resource master's data module: the resources of table
// MPSMB with their factory (CMSMB) and daily capacities. It declares the
// fields and checks their values; everything else is the single-table
// data module's.

#include "data/SingleCD.h"

namespace corvane::resi01 {

class TdmResi01 : public data::TdmSingle {
    CORVANE_COMPONENT()
public:
    TdmResi01();

    // A new resource: the kept factory, capacity 0 and, without a factory,
    // the company's default one.
    void SetNewRecordDefaults() override;

    // ---- published handlers
    // An existing resource number is refused (E 000002).
    void cdsMainMB001Validate(db::Field& sender);
    // The factory must exist (E 000001); its name is filled in.
    void cdsMainMB003Validate(db::Field& sender);
    // Both capacities: below 0 is refused (E 100012).
    void cdsMainMB004Validate(db::Field& sender);

    component::MethodRef FieldHandler(std::string_view handlerName) override;

private:
    void addFields();
};

}  // namespace corvane::resi01
