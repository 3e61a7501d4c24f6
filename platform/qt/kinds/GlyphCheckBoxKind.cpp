// Check boxes drawn from pictures: a widget that paints what the model's
// paintGlyphs says (the state's glyph, the caption, embossed when disabled,
// the focus rectangle) and hands clicks to the model, which toggles.

#include <memory>

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QWidget>

#include "platform/qt/ControlKind.h"
#include "platform/qt/GridTableModel.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::qt::kinds {
namespace {

// The model's rectangle, given as a position with width and height, converted for painting.
QRect rectOf(const ui::Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

class GlyphCheckWidget : public QWidget {
public:
    GlyphCheckWidget(ui::CheckBox& model, RenderContext& context, QWidget* parent)
        : QWidget(parent), model_(&model), context_(context) {
        // StrongFocus lets both tab and click give the widget focus, which the model's paint plan
        // can mark with a focus rectangle.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        ui::CheckBox* model = model_.get();
        ui::CheckBoxPaint plan;
        // Nothing is drawn when the model is gone or paintGlyphs declines; the widget is then left
        // unpainted.
        if (!model || !model->paintGlyphs(plan)) return;
        QPainter painter(this);
        painter.fillRect(rect(), toQColor(plan.background));
        if (plan.glyph)
            painter.drawPixmap(rectOf(plan.glyphRect).topLeft(),
                               glyphPixmapOf(*plan.glyph, plan.glyphImages, plan.glyphImage));
        const QRect caption = rectOf(plan.captionRect);
        // The caption line runs from the caption's left edge to the widget's right edge over its
        // full height: caption left 18 in a 120-wide widget gives a 102-wide line.
        const QRect line(caption.left(), 0, width() - caption.left(), height());
        const QString text = toQt(model->caption());
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        // Embossed text is a light copy offset one pixel down and right, with the disabled text
        // colour drawn over it.
        if (plan.embossed) {
            painter.setPen(palette().color(QPalette::Light));
            painter.drawText(line.translated(1, 1), flags, text);
            painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        } else {
            painter.setPen(toQColor(model->font().color()));
        }
        painter.drawText(line, flags, text);
        if (plan.focusRect) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            // The focus rectangle hugs the text actually drawn, one pixel larger on each side.
            option.rect = painter.boundingRect(line, flags, text).adjusted(-1, -1, 1, 1);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        ui::CheckBox* model = model_.get();
        // Other buttons, or a click after the model is gone, get Qt's default handling.
        if (!model || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        // The widget changes nothing itself; it repaints once applyControl calls update.
        takeInput(context_, *model, [model] { model->click(); });
    }

private:
    ui::ComponentRef<ui::CheckBox> model_;
    // A reference, so the context must outlive the widget.
    RenderContext& context_;
};

class GlyphCheckBoxKind : public ControlKind {
public:
    QWidget* create(ui::Control& control, QWidget* parent, RenderContext& context) const override {
        return new GlyphCheckWidget(static_cast<ui::CheckBox&>(control), context, parent);
    }

protected:
    // Painting reads the model each time, so applying only has to schedule a repaint.
    void applyControl(ui::Control&, QWidget& widget, RenderContext&) const override { widget.update(); }
};

const WidgetKinds::Registration glyphCheckBoxes("TBitCheckBox", std::make_unique<GlyphCheckBoxKind>());

}  // namespace
}  // namespace corvane::qt::kinds
