// The mood table and the sentence length rule.
#include "game/account/FeedMoods.h"

#include "engine/ui/Utf8.h"

namespace FeedMoods {

namespace {

// Holds a fixed mood table, turns it into a list of FeedItem objects for one screen kind and
// gender, and limits the length of a sentence. make() walks the rows in table order and takes one
// of the four sentences in each. The row order is therefore the order of the cells on a screen
// that shows the list.
struct Mood {
    const char* icon;
    const char* label;
    const char* expression;
    const char* pose;
    const char* checkIn[2]; // female, male
    const char* note[2];
};

const Mood kMoods[] = {
    {"userinterface/kessa/face_icon_smile.png", "微笑", "smile", "pose_stand",
     {"都说喜欢我，爱我，那么问题来了，它们区别是啥呢？", "人生在世各司其职，我负责帅！你呢？"},
     {"你家也好漂亮，回访一个，么啊~", "我来回访啦，亲，给好评哦"}},
    {"userinterface/kessa/face_icon_er.png", "惊呆", "surprise", "pose_suprise",
     {"很想说什么，可是什么都说不出来！累觉不爱啊！", "这个世界太可怕了，我被雷得里嫩外焦啊~~"},
     {"看到你的房子，我和我的小伙伴们都惊呆了！", "麻麻说，到别人Lumicot不留言的都不是好孩子"}},
    {"userinterface/kessa/face_icon_tired.png", "困", "tired", "pose_tired",
     {"下次再也不玩这么嗨了，感觉劳累过度，不会再爱了...", "天气若是安好，我便昏昏欲睡~ 睡觉！睡觉！"},
     {"刚躺在你床上碎觉了，好舒服~~~", "逛累了，刚刚在你家椅子上坐着睡着了Zzzz..."}},
    {"userinterface/kessa/face_icon_happy.png", "开心", "laugh", "pose_laugh",
     {"女神么么哒！么啊，赞啊，么赞~~啊！", "靠谱青年，天天向上！给我32个赞哦！"},
     {"留言接龙(下一楼回复上一楼问题,同时提新问题) 你最喜欢哪个明星？__________",
      "留言接龙(下一楼回复上一楼问题,同时提新问题) 你现在有喜欢的人了么？__________"}},
    {"userinterface/kessa/face_icon_yami.png", "卖萌", "xiangmu", "pose_mengmengda",
     {"大家来造句：__________，臣妾做不到啊！例如睡前不许玩手机了，臣妾做不到啊！",
      "忽如一夜春风来，千萌万萌滚滚来，卖萌的妹纸都到碗里来。"},
     {"留下我的小脚印喽", "小朋友，来我家咋不留言呢？"}},
    {"userinterface/kessa/face_icon_cry.png", "大哭", "cry", "pose_cry",
     {"为什么受伤的总是我！！！难道我的泪花真是不值钱吗？伐开心，要包包。", "不高不帅穷成狗，我都这么杯具了为什么还要惩罚我..."},
     {"不小心在你家被绊倒了，55555~~~", "丢了我的滑板鞋，只好光脚在你家地板上，摩擦摩擦~~~"}},
};

constexpr std::size_t kMaxCharacters = 200;

} // namespace

std::vector<engine::RefPtr<FeedItem>> make(Kind kind, int gender)
{
    // Index into the sentence pairs: gender 1 gives 0, the female sentence, while 0, 2 or -1 give
    // 1, the male one.
    const int which = gender == 1 ? 0 : 1;
    std::vector<engine::RefPtr<FeedItem>> moods;
    for (const Mood& mood : kMoods) {
        engine::RefPtr<FeedItem> item = FeedItem::create();
        item->icon = mood.icon;
        item->label = mood.label;
        item->expression = mood.expression;
        item->pose = mood.pose;
        item->text = kind == Kind::CheckIn ? mood.checkIn[which] : mood.note[which];
        // The list is empty only while the first row is handled, so exactly one item starts out
        // selected.
        item->selected = moods.empty();
        moods.push_back(item);
    }
    return moods;
}

std::string getValidString(const std::string& text)
{
    // Length is counted in characters, not bytes: 200 common Chinese characters take 600 bytes and
    // pass uncut, while of 201 the last is dropped.
    if (engine::ui::utf8Length(text) <= kMaxCharacters) return text;
    return engine::ui::utf8Prefix(text, kMaxCharacters);
}

} // namespace FeedMoods
