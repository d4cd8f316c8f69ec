// The owner of the catalogue: packaged, local and fresh lists, their files, and the download queue.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/catalogue/CategoryItem.h"
#include "game/catalogue/MaterialBase.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine

class ClothingMaterial;
class DecorationItem;
class ResRequest;

// Where a list file lives.
enum ResLocation {
    ResLocationPackage = 0, // shipped with the application, through the search paths
    ResLocationLocal = 1,   // the local copy in the download directory
    ResLocationFresh = 2,   // the list just downloaded
};

class ResTable {
public:
    // Results are posted through the engine's notification centre as kDownloadNotificationSucceed
    // and kDownloadNotificationFail (the response as object) and kDownloadNotificationAllDone
    // (the batch tag as a TagText).

    // Suffix of the sibling directory a package is unpacked into before it is renamed into place.
    static constexpr const char* kUnpackingSuffix = ".unpacking";
    // Suffix of the sibling a package directory is renamed to before it is removed.
    static constexpr const char* kRemovingSuffix = ".removing";

    using MaterialMap = std::map<int, engine::RefPtr<MaterialBase>>;
    using ClothMap = std::map<int, engine::RefPtr<ClothingMaterial>>;
    using CategoryList = std::vector<CategoryItem>;
    using MaterialList = std::vector<engine::RefPtr<MaterialBase>>;
    using ClothList = std::vector<engine::RefPtr<ClothingMaterial>>;
    using RequestList = std::vector<engine::RefPtr<ResRequest>>;
    // List name → (version, URL), from the server's resource-list answer.
    using ServerResListTable = std::map<std::string, std::pair<int, std::string>>;

    static ResTable* getInstance();
    // Drops the table; the next getInstance() starts empty (tests, a restart).
    static void destroyInstance();

    void init();

    // Paths, all under the engine's writable path.
    static std::string getDownloadDirectory();
    static std::string getPackageDirectory(const std::string& name, bool create);
    static std::string getPackageDirectory(int id, bool create);
    static std::string getThumbPath(const std::string& name);
    static std::string getThumbPath(int id);
    static std::string getCongfigPath(const std::string& name);
    static std::string getCongfigPath(int id);
    // The cached copy of a picture fetched by address.
    static std::string getFilePath(const std::string& url);
    static bool doesFileExist(const std::string& path);
    std::string getCategoryPath(ResLocation location);
    std::string getMaterialPath(ResLocation location);

    // Queries.
    CategoryList getCategoryRoomItems() const;
    CategoryList getCategoryRoleItems() const;
    CategoryList getCategoryFaceItems() const;
    CategoryItem getCategoryItemById(int id) const;
    MaterialList getDecorationItems() const;
    ClothList getClothItems(int sex) const;
    ClothList getFaceItems(int sex) const;
    MaterialBase* getDecorationMaterialById(int id) const;
    DecorationItem* getDecorationItemById(int id) const;
    ClothingMaterial* getClothItemById(int id) const;
    ClothingMaterial* getFaceItemById(int id) const;
    int getResListVersion(const std::string& name) const;

    // The server's list table, replaced whole by the resource-list answer.
    void setServerResListTable(const ServerResListTable& table) { serverResList_ = table; }
    const ServerResListTable& getServerResListTable() const { return serverResList_; }
    int getServerResListVersion(const std::string& name) const;

    bool hasDownloaded(const std::string& name, const std::string& url) const;
    bool hasDownloaded(int id, const std::string& url) const;

    // Rewards the player owns: id → priority.
    void addMyReward(int id, int priority);
    bool isMyReward(int id) const;
    int getMyRewardPriority(int id) const;
    void clearMyRewards() { myRewards_.clear(); }

    // Downloads.
    RequestList getResListRequestes() const;
    RequestList checkAndDownloadResList(const std::string& tag);
    RequestList checkAndDownloadCaterogy(const std::string& tag);
    void checkResourceRequests(RequestList& requests) const;
    void downloadResource(const RequestList& requests, const std::string& tag, bool flag = false);
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    bool isPending(const std::string& url) const { return pending_.count(url) != 0; }
    size_t getPendingCount() const { return pending_.size(); }

    bool deleteResource(const std::string& name, const std::string& url);
    bool deleteResource(int id, const std::string& url);
    // 0 when every entry of the archive is in the package directory of `name`, 1 otherwise.
    int unzipPackageData(const std::vector<char>& data, const std::string& name);
    bool updateLocalResList(const std::string& name);
    bool updateLocalResource(const std::string& name);
    bool writeResListCategory();
    bool writeResListMaterial();

private:
    struct CategoryLists {
        CategoryList decoration, face, cloth;
    };
    struct MaterialMaps {
        MaterialMap decoration;
        ClothMap face, cloth;
    };

    ResTable() = default;
    // False when the file is missing or not a JSON object; the target is then left as it was.
    bool readCategoryList(const std::string& path, CategoryLists& target, bool internal, bool setVersion);
    bool readMaterialList(const std::string& path, MaterialMaps& target, bool internal,
                          bool readConfigurations, bool setVersion);
    enum class FreshList { NotAList, Adopted, Unreadable };
    FreshList adoptFreshList(const std::string& name);
    void loadDecorations(const rapidjson::Value& list, MaterialMap& target, bool internal,
                         bool readConfigurations);
    static void loadClothes(const rapidjson::Value& list, ClothMap& target, bool internal, bool face);
    CategoryList mergedCategories(const CategoryList& local, const CategoryList& packaged) const;
    ClothList filteredClothes(const ClothMap& local, const ClothMap& packaged, int sex) const;
    void removeUnfinishedPackages();
    bool removePackageDirectory(const std::string& name);
    void postResult(engine::HttpResponse* response, bool succeeded);
    void finishRequest(const std::string& url, const std::string& tag);
    void forgetPending(const std::string& url);

    std::map<std::string, int> versions_{{"category", -1}, {"material", -1}};
    CategoryLists packagedCategories_, localCategories_, freshCategories_;
    MaterialMaps packagedMaterials_, localMaterials_, freshMaterials_;
    std::map<int, std::string> categoryPaths_, materialPaths_;
    ServerResListTable serverResList_;
    // One element per request in flight: the same URL twice in a batch is pending until both end.
    std::multiset<std::string> pending_;
    std::map<int, int> myRewards_;
};
