#pragma once

// A shown form of an application for the controls' tests, with a data set
// of resources bound through a data source, and a dialog service that
// records every message.

#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Form.h"

namespace corvane::test {

class RecordingDialogs : public ui::DialogService {
public:
    std::vector<std::string> texts;
    int messageDialog(const ui::MessageDialogRequest& r) override {
        texts.push_back(r.text);
        return ui::mrOk;
    }
    int showModal(ui::Form&) override { return ui::mrCancel; }
};

struct ControlsForm {
    ui::Application app;
    RecordingDialogs dialogs;
    db::DataSet cds{"cdsMain"};
    db::DataSource ds{"dsMain"};
    ui::Form* form = nullptr;

    ControlsForm() {
        app.setDialogService(&dialogs);
        cds.addField("MB001", FieldType::String, 10).setDisplayLabel("资源编号");
        cds.addField("MB003", FieldType::String, 6).setDisplayLabel("工厂");
        cds.addField("MB010", FieldType::String, 3).setDisplayLabel("停用");
        cds.addField("MB011", FieldType::Boolean).setDisplayLabel("外包");
        cds.open();
        for (auto [code, factory, flag] : {std::tuple{"R01", "F01", "y"}, {"R02", "F02", "N"}, {"R03", "F01", "X"}}) {
            cds.append();
            cds.fieldByName("MB001").setAsString(code);
            cds.fieldByName("MB003").setAsString(factory);
            cds.fieldByName("MB010").setAsString(flag);
            cds.fieldByName("MB011").setAsBoolean(true);
            cds.post();
        }
        cds.first();
        ds.setDataSet(&cds);
        form = &app.createForm<ui::Form>();
        form->setBounds(0, 0, 640, 400);
        form->show();
    }

    // A control of the form, on parent (the form by default).
    template <class T>
    T& make(const std::string& name, ui::Control* parent = nullptr) {
        T& c = form->create<T>();
        c.setName(name);
        c.setParent(parent ? parent : form);
        return c;
    }
    // A control bound to a field of the data set.
    template <class T>
    T& bind(const std::string& name, const std::string& field) {
        T& c = make<T>(name);
        c.setDataField(field);
        c.setDataSource(&ds);
        return c;
    }
};

}  // namespace corvane::test
