// Widget records turned into widgets: common properties, then what each kind adds.
#include "engine/ui/LayoutReader.h"

#include "engine/base/Log.h"
#include "engine/formats/FormatError.h"
#include "engine/formats/JsonRead.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

namespace engine::ui {

namespace {

// Turns WidgetData records into a widget tree. makeWidget creates the widget and sets what its
// kind needs, build adds the common properties and the children, and layoutTree then sizes and
// places everything from the root down. The entry points for text and files parse first and turn a
// FormatError into a log line and a null result. The button factory is shared by all calls and,
// being a local static, is made on first use; while it is empty, plain buttons are created.
LayoutReader::ButtonFactory& buttonFactory()
{
    static LayoutReader::ButtonFactory factory;
    return factory;
}

TextureResType resType(const ImageRef& image) { return image.fromFrame ? TextureResType::PLIST : TextureResType::LOCAL; }

// Values other than 1 and 2 fall to left here and to top in vAlign; the decoder has already
// limited both to 0..2.
TextHAlignment hAlign(int a) { return a == 1 ? TextHAlignment::CENTER : a == 2 ? TextHAlignment::RIGHT : TextHAlignment::LEFT; }
TextVAlignment vAlign(int a) { return a == 1 ? TextVAlignment::CENTER : a == 2 ? TextVAlignment::BOTTOM : TextVAlignment::TOP; }

// One positive side is enough, so a size of 100 × 0 counts as set and is applied as it stands.
bool hasSize(const WidgetData& d) { return d.size.width > 0 || d.size.height > 0; }

// Shared by layouts, scroll views and page views. Without a background colour or cap insets the
// widget keeps its own settings.
void applyLayoutProps(Layout* layout, const WidgetData& d)
{
    if (d.backgroundColor) {
        layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        layout->setBackGroundColor({d.backgroundColor->r, d.backgroundColor->g, d.backgroundColor->b});
        layout->setBackGroundColorOpacity(d.backgroundColor->a);
    }
    if (!d.image.empty()) layout->setBackGroundImage(d.image.path, resType(d.image));
    if (d.capInsets) {
        layout->setBackGroundImageScale9Enabled(true);
        layout->setBackGroundImageCapInsets(*d.capInsets);
    }
    layout->setLayoutType(d.relativeLayout ? Layout::Type::RELATIVE : Layout::Type::ABSOLUTE);
}

Widget* makeWidget(const WidgetData& d)
{
    switch (d.kind) {
    case WidgetKind::Layout: {
        Layout* layout = Layout::create();
        applyLayoutProps(layout, d);
        layout->setClippingEnabled(d.clipping);
        return layout;
    }
    case WidgetKind::Button: {
        Button* button = buttonFactory() ? buttonFactory()() : Button::create();
        // A factory may return null; build then returns null too, and the parent skips this button
        // along with its children.
        if (!button) return nullptr;
        button->loadTextureNormal(d.image.path, resType(d.image));
        button->loadTexturePressed(d.pressedImage.path, resType(d.pressedImage));
        button->loadTextureDisabled(d.disabledImage.path, resType(d.disabledImage));
        if (d.capInsets) {
            button->setScale9Enabled(true);
            button->setCapInsets(*d.capInsets);
        }
        button->setPressedActionEnabled(d.pressedZoom);
        button->setZoomScale(d.zoomScale);
        // A title style without text still applies: screens set the text in code.
        if (d.title) {
            button->setTitleFontName(d.title->font);
            button->setTitleFontSize(d.title->fontSize);
            // Goes to the label because setTitleColor takes a Color3B and would lose the alpha.
            // The label is made on first use, so this works before a text is set.
            button->getTitleRenderer()->setTextColor(d.title->color);
            button->setTitleText(d.title->text);
        }
        return button;
    }
    case WidgetKind::ImageView: {
        ImageView* view = ImageView::create();
        // Comes before loadTexture: nine-slicing stops the view from following its picture, so the
        // load does not set the size.
        if (d.capInsets) {
            view->setScale9Enabled(true);
            view->setCapInsets(*d.capInsets);
        }
        view->loadTexture(d.image.path, resType(d.image));
        return view;
    }
    case WidgetKind::Text: {
        Text* text = Text::create();
        text->setFontName(d.text.font);
        text->setFontSize(d.text.fontSize);
        text->setTextColor(d.text.color);
        text->setTextHorizontalAlignment(hAlign(d.text.hAlign));
        text->setTextVerticalAlignment(vAlign(d.text.vAlign));
        if (d.text.area.width > 0 || d.text.area.height > 0) text->setTextAreaSize(d.text.area);
        text->setString(d.text.text);
        return text;
    }
    case WidgetKind::TextField: {
        TextField* field = TextField::create();
        field->setFontName(d.text.font);
        field->setFontSize(d.text.fontSize);
        field->setTextColor(d.text.color);
        field->setPlaceHolderColor(d.placeholderColor);
        field->setPlaceHolder(d.placeholder);
        field->setPasswordEnabled(d.password);
        // A maxLength of 0 means unlimited, so the limit stays off.
        if (d.maxLength > 0) {
            field->setMaxLengthEnabled(true);
            field->setMaxLength(d.maxLength);
        }
        if (!d.image.empty()) field->setBackgroundImage(d.image.path, resType(d.image));
        field->setString(d.text.text);
        return field;
    }
    case WidgetKind::ScrollView: {
        ScrollView* view = ScrollView::create();
        applyLayoutProps(view, d);
        view->setDirection(d.direction);
        view->setBounceEnabled(d.bounce);
        return view;
    }
    case WidgetKind::PageView: {
        PageView* view = PageView::create();
        applyLayoutProps(view, d);
        return view;
    }
    case WidgetKind::LoadingBar: {
        LoadingBar* bar = LoadingBar::create();
        bar->loadTexture(d.image.path, resType(d.image));
        if (d.capInsets) {
            bar->setScale9Enabled(true);
            bar->setCapInsets(*d.capInsets);
        }
        bar->setDirection(d.reverse ? LoadingBar::Direction::RIGHT : LoadingBar::Direction::LEFT);
        bar->setPercent(d.percent);
        return bar;
    }
    }
    return nullptr;
}

// Builds a widget and, by recursion, its children. Positions and sizes are the file's raw values
// at this stage; percentages and alignment take effect later, in layoutTree.
Widget* build(const WidgetData& d)
{
    Widget* w = makeWidget(d);
    if (!w) return nullptr;
    w->setName(d.name);
    w->setTag(d.tag);
    w->setAnchorPoint(d.anchor);
    // Without a size in the file the widget keeps what it has, such as the size an image view took
    // from its picture. Calling setSize anyway would stop that view from following later pictures.
    if (hasSize(d)) w->setSize(d.size);
    // Page views are left out, even where they also count as scroll views, so "innerSize" has no
    // effect on them.
    if (auto* view = dynamic_cast<ScrollView*>(w); view && !dynamic_cast<PageView*>(w))
        view->setInnerContainerSize(d.innerSize);
    w->setPosition(d.position);
    // Only handed over here; the parent Layout multiplies it by its own size in doLayout.
    w->setSizePercent(d.sizePercent);
    w->setVisible(d.visible);
    w->setTouchEnabled(d.touchEnabled);
    w->setEnabled(d.enabled);
    w->setLocalZOrder(d.zOrder);
    w->setScale(d.scaleX, d.scaleY);
    w->setRotation(d.rotation);
    w->setOpacity(d.opacity);
    w->setColor(d.color);
    w->setLayoutParameter(LayoutParameter(d.align, d.margin));
    auto* pages = dynamic_cast<PageView*>(w);
    for (const WidgetData& childData : d.children) {
        Widget* child = build(childData);
        // One child that cannot be built is left out, and its siblings are still added.
        if (!child) continue;
        // addPage is given no order or tag; the child's own build call has already set both.
        if (pages) pages->addPage(child);
        else w->addChild(child, childData.zOrder, childData.tag);
    }
    return w;
}

// Parents first, so that children are placed inside their final size.
void layoutTree(Node* node)
{
    // In a root 800 wide, a child layout at 0.5 becomes 400 and its own child at 0.5 becomes 200;
    // children first would use the old 400. Nodes that are not layouts are still walked, so a
    // layout inside a button is reached.
    if (auto* layout = dynamic_cast<Layout*>(node)) layout->doLayout();
    for (Node* child : node->getChildren()) layoutTree(child);
}

} // namespace

void LayoutReader::setButtonFactory(ButtonFactory factory) { buttonFactory() = std::move(factory); }

Widget* LayoutReader::widgetFromData(const LayoutDocument& document, std::optional<Size> size)
{
    Widget* root = build(document.root);
    if (!root) return nullptr;
    // Replaces the root's size before layoutTree, so that percentages and alignments are worked
    // out from the caller's size and not the file's.
    if (size) root->setSize(*size);
    layoutTree(root);
    return root;
}

Widget* LayoutReader::widgetFromText(const std::string& text, std::optional<Size> size)
{
    try {
        return widgetFromData(parseLayout(text), size);
    } catch (const FormatError& error) {
        // Only FormatError is caught; other exceptions pass to the caller.
        log("layout: %s", error.what());
        return nullptr;
    }
}

namespace {
// Resolves the name to a full path, then reads, parses and builds. Messages show the name the
// caller passed, not the resolved path.
Widget* fromFile(const std::string& file, std::optional<Size> size)
{
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty()) {
        log("layout: \"%s\" not found", file.c_str());
        return nullptr;
    }
    try {
        return LayoutReader::widgetFromData(parseLayout(json::readFileText(full, "layout")), size);
    } catch (const FormatError& error) {
        log("layout: \"%s\": %s", file.c_str(), error.what());
        return nullptr;
    }
}
} // namespace

// With no size given, the root keeps the one from the file.
Widget* LayoutReader::widgetFromFile(const std::string& file) { return fromFile(file, std::nullopt); }
Widget* LayoutReader::widgetFromFile(const std::string& file, const Size& size) { return fromFile(file, size); }

} // namespace engine::ui
