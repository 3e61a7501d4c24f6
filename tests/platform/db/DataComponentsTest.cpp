// Data sets, fields and data sources as components: owned by a data
// module and found by name, their properties and events published by name
// like those of the controls.

#include <gtest/gtest.h>

#include "DbTestData.h"
#include "platform/db/DataSource.h"
#include "tests/support/TestSupport.h"

namespace corvane {

using db::ClientDataSet;
using db::DataSet;
using db::DataSource;
using db::Field;
using db::FieldKind;
using db::MemoryProvider;

using component::Component;
using component::ComponentPtr;
using component::ComponentRef;
using component::makeComponent;
using component::PropInfo;
using component::TypeKind;

namespace {

// Collects the names of published method-kind properties in classInfo().allProps() order. The test
// therefore checks their order, not just the set.
std::vector<std::string> publishedEvents(const Component& component) {
    std::vector<std::string> names;
    for (const PropInfo* prop : component.classInfo().allProps())
        if (prop->kind == TypeKind::Method) names.push_back(prop->name);
    return names;
}

// A data module: the owner of its data sets and data sources.
struct DataModule {
    // Declared first so it is built before the two members created through it. cds and ds are
    // references to components that the module owns.
    ComponentPtr<Component> module = makeComponent<Component>();
    ClientDataSet& cds = module->create<ClientDataSet>("cdsMain");
    DataSource& ds = module->create<DataSource>("dsMain");
    // Only created here; the tests that need it connect it themselves.
    std::shared_ptr<MemoryProvider> provider = test::resourceProvider(3);
};

TEST(DataComponents, EachClassPublishesItsEventsInOrder) {
    DataModule dm;
    const std::vector<std::string> dataSetEvents{
        "BeforeOpen",   "AfterOpen",   "BeforeClose",  "AfterClose",  "BeforeInsert", "AfterInsert",
        "BeforeEdit",   "AfterEdit",   "BeforePost",   "AfterPost",   "BeforeCancel", "AfterCancel",
        "BeforeDelete", "AfterDelete", "BeforeScroll", "AfterScroll", "OnNewRecord",  "OnCalcFields"};
    DataSet plain("cdsPlain");
    EXPECT_EQ(publishedEvents(plain), dataSetEvents);
    std::vector<std::string> clientEvents = dataSetEvents;
    clientEvents.push_back("OnReconcileError");
    // ClientDataSet publishes every DataSet event first, with OnReconcileError after them.
    EXPECT_EQ(publishedEvents(dm.cds), clientEvents);
    EXPECT_EQ(publishedEvents(dm.ds), (std::vector<std::string>{"OnDataChange", "OnStateChange", "OnUpdateData"}));
    Field& field = plain.addField("MB001", FieldType::String, 10);
    EXPECT_EQ(publishedEvents(field), (std::vector<std::string>{"OnValidate", "OnChange", "OnGetText", "OnSetText"}));

    // isA matches an ancestor's class name, here TDataSet.
    EXPECT_TRUE(dm.cds.isA("TDataSet"));
    EXPECT_EQ(dm.cds.className(), "TClientDataSet");
    EXPECT_EQ(dm.ds.className(), "TDataSource");
    EXPECT_EQ(field.className(), "TField");
}

TEST(DataComponents, FoundByNameAndWiredByProperties) {
    DataModule dm;
    // findComponent ignores case: "CDSMAIN" finds cdsMain.
    auto* cds = static_cast<ClientDataSet*>(dm.module->findComponent("CDSMAIN"));
    ASSERT_EQ(cds, &dm.cds);
    Component* ds = dm.module->findComponent("dsMain");
    ASSERT_EQ(ds, &dm.ds);

    // Wiring by property name gives the same link as setting it directly.
    EXPECT_TRUE(ds->setObjectProp("DataSet", cds));
    EXPECT_EQ(dm.ds.dataSet(), &dm.cds);
    EXPECT_TRUE(ds->setProp("AutoEdit", Variant(false)));
    EXPECT_FALSE(dm.ds.autoEdit());
    ds->setObjectProp("DataSet", dm.module.get());  // not a data set: refused quietly
    // A refused value also clears the previous data set rather than keeping it, so the link is
    // restored below.
    EXPECT_EQ(dm.ds.dataSet(), nullptr);
    ds->setObjectProp("DataSet", cds);

    dm.cds.setProviderConnection(dm.provider);
    EXPECT_TRUE(cds->setProp("ProviderName", Variant("pvdMain")));
    EXPECT_TRUE(cds->setProp("IndexFieldNames", Variant("MB003;MB001")));
    // Setting Active through the property opens from the provider, with the index set before it
    // already in force.
    EXPECT_TRUE(cds->setProp("Active", Variant(true)));
    EXPECT_TRUE(dm.cds.active());
    // PacketRecords defaults to -1.
    EXPECT_EQ(cds->prop("PacketRecords"), Variant(-1));
    dm.cds.last();
    EXPECT_EQ(dm.cds.fieldByName("MB001").asString(), "R02");  // the one row of F2 comes last
    EXPECT_EQ(cds->enumName("ReadOnly"), "False");

    ClientDataSet linked("cdsLinked");
    // A DataSource found by name is accepted as a MasterSource.
    EXPECT_TRUE(linked.setObjectProp("MasterSource", ds));
    EXPECT_EQ(linked.masterSource(), &dm.ds);
}

TEST(DataComponents, FieldPropertiesByName) {
    ClientDataSet factories("cdsFactory");
    ClientDataSet cds("cdsMain");
    Field& key = cds.addField("MB001", FieldType::String, 10);
    Field& name = cds.addField("MB003C", FieldType::String, 20, FieldKind::Lookup);
    EXPECT_EQ(key.prop("FieldName"), Variant("MB001"));
    // FieldName is read-only by property: setProp returns false.
    EXPECT_FALSE(key.setProp("FieldName", Variant("X")));  // read-only
    EXPECT_EQ(name.enumName("FieldKind"), "fkLookup");
    struct Case {
        const char* property;
        Variant value;
    } cases[] = {
        {"DisplayLabel", Variant("资源编号")},
        {"DisplayWidth", Variant(12)},
        {"Visible", Variant(0)},
        {"ReadOnly", Variant(1)},
        {"Required", Variant(1)},
        {"EditMask", Variant("!>AAAA;0; ")},
        {"DisplayFormat", Variant("#,##0")},
        {"Size", Variant(8)},
        {"Index", Variant(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_TRUE(key.setProp(c.property, c.value));
        EXPECT_EQ(key.prop(c.property), c.value);
    }
    EXPECT_EQ(test::utf8(key.displayLabel()), test::utf8("资源编号"));
    EXPECT_EQ(key.displayWidth(), 12);
    EXPECT_FALSE(key.visible());
    EXPECT_TRUE(key.readOnly() && key.required());
    EXPECT_EQ(key.size(), 8);
    EXPECT_EQ(cds.fields().back(), &key);

    // Object properties of a field are set by name, like those of a data set.
    EXPECT_TRUE(name.setObjectProp("LookupDataSet", &factories));
    EXPECT_EQ(name.lookupDataSet(), &factories);
    EXPECT_TRUE(name.setProp("LookupResultField", Variant("MA002")));
    EXPECT_EQ(name.lookupResultField(), "MA002");
}

TEST(DataComponents, FieldsGoWithTheirDataSetAndALookupSourceMayGoFirst) {
    auto factories = makeComponent<ClientDataSet>("cdsFactory");
    ComponentRef<Field> fieldRef;
    {
        ClientDataSet cds("cdsMain");
        // Fields are owned by their data set, as the owner check shows.
        Field& name = cds.addField("MB003C", FieldType::String, 20, FieldKind::Lookup);
        name.setLookupDataSet(factories.get());
        fieldRef = &name;
        EXPECT_EQ(name.owner(), &cds);
        // Destroying the lookup source first clears the field's link to it rather than leaving it
        // dangling.
        factories.reset();
        EXPECT_EQ(name.lookupDataSet(), nullptr);
        cds.removeField(cds.addField("MB001", FieldType::String, 10));
        // Removing MB001 destroys it, leaving only the lookup field.
        EXPECT_EQ(cds.componentCount(), 1);
    }
    // The reference empties once the field is destroyed with its data set.
    EXPECT_FALSE(fieldRef);
}

}  // namespace
}  // namespace corvane
