// Suit gathering: the member list file, member downloads and the completion callbacks.
#include "game/avatar/ClothSuit.h"

#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Director.h"
#include "game/app/EventNames.h"
#include "game/avatar/CharacterParse.h"
#include "game/catalogue/FileDownload.h"
#include "game/catalogue/JsonFields.h"
#include "game/catalogue/JsonParse.h"
#include "game/catalogue/ResTable.h"

// Gathers the members of a clothing suit and reports once they are all on the device. The suit's
// display file lists the member IDs, the catalogue turns them into materials, and those not yet
// downloaded are requested, each with an event listener for its result. Arrivals are counted on
// the main thread until the count matches the list, and then the success callback gets the
// members. The first failure ends the gathering with the failure callback instead. Each new
// request raises a generation number, so that late results of an earlier one are ignored.
ClothSuit* ClothSuit::create()
{
    auto* suit = new ClothSuit();
    suit->init();
    suit->autorelease();
    return suit;
}

// The listeners capture a bare pointer to this object, so they have to go with it.
ClothSuit::~ClothSuit()
{
    removeListeners();
}

bool ClothSuit::init()
{
    members_.clear();
    listeners_.clear();
    return true;
}

bool ClothSuit::isClothSuit(const MaterialBase* material)
{
    return material && isClothSuit(material->getCategoryId());
}

void ClothSuit::removeListeners()
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    for (auto& [id, listener] : listeners_) dispatcher->removeEventListener(listener);
    listeners_.clear();
}

void ClothSuit::getMaterials(ClothingMaterial* suit, Callback callback, FailureCallback failure)
{
    callback_ = std::move(callback);
    failure_ = std::move(failure);
    failed_ = false;
    ++generation_;
    removeListeners();
    members_.clear();
    downloaded_ = 0;
    expected_ = 0;
    // Something that is not a suit ends here: the previous gathering is already cancelled, and
    // neither callback runs.
    if (!isClothSuit(suit)) return;

    const std::vector<int> ids = CharacterParse::loadSuitList(suit->getDisplayFile());
    expected_ = int(ids.size());

    std::vector<ClothingMaterial*> missing;
    std::vector<int> unknown;
    for (int id : ids) {
        ClothingMaterial* member = ResTable::getInstance()->getClothItemById(id);
        if (!member) {
            unknown.push_back(id);
            continue;
        }
        members_.push_back(member);
        if (member->hasDownLoaded()) ++downloaded_;
        else missing.push_back(member);
    }
    // An ID the catalogue does not know fails the suit before a download is started; only the
    // first such ID is reported.
    if (!unknown.empty()) {
        fail(unknown.front());
        return;
    }
    for (ClothingMaterial* member : missing) startDownload(member);
    // Covers a suit that is already complete: with 5 members on disk, 5 == 5 and the callback runs
    // inside this call. An empty list does the same with no members. failed_ is checked because
    // startDownload may have failed just above.
    if (downloaded_ == expected_ && callback_ && !failed_) callback_(members_);
}

void ClothSuit::startDownload(ClothingMaterial* member)
{
    const int id = member->getId();
    // The ID travels as the download's tag and comes back in the event, which is how
    // onMemberDownloaded knows the member.
    DownloadInfo info{member->getPackageUrl(), std::to_string(id), {}, {}};
    const std::string name = FileDownload::getInstance()->downloadResFile(info);
    if (name.empty()) {
        fail(id); // no package address: it can never arrive
        return;
    }
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto old = listeners_.find(id);
    if (old != listeners_.end()) dispatcher->removeEventListener(old->second);
    engine::RefPtr<engine::EventListenerCustom> listener =
        engine::EventListenerCustom::create(name, [this](engine::EventCustom* event) {
            auto* result = static_cast<DownloadInfo*>(event->getUserData());
            if (result) onMemberDownloaded(result->tag, result->status);
        });
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    listeners_[id] = listener;
}

void ClothSuit::onMemberDownloaded(const std::string& idText, const std::string& status)
{
    const int id = std::atoi(idText.c_str());
    auto it = listeners_.find(id);
    if (it != listeners_.end()) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(it->second);
        listeners_.erase(it);
    }
    if (status != STATUS_SUCCESS || idText.empty()) {
        fail(id);
        return;
    }
    // The queued task keeps the suit alive until it runs. By then another request may have begun
    // or a member may have failed, so it compares the generation it was queued under before
    // counting.
    engine::RefPtr<ClothSuit> self = this;
    const unsigned generation = generation_;
    engine::runOnMainThread([self, generation] {
        if (self->generation_ != generation || self->failed_) return;
        ++self->downloaded_;
        if (self->downloaded_ == self->expected_ && self->callback_) self->callback_(self->members_);
    });
}

void ClothSuit::fail(int memberId)
{
    if (failed_) return;
    // Set before the callback runs, so a callback that starts a new gathering does not have its
    // fresh state marked as failed afterwards.
    failed_ = true;
    if (failure_) failure_(memberId);
}
