/*
 * Turns a JSON description into a Description, refusing anything malformed with a bcpException
 * whose message starts with a dotted field path such as "servers[0].volumes[1].files[2].path".
 * loadDescription caps the text's size and parses it while ParsePosition tracks the field being
 * read. readDescription then reads the top-level fields, each tree through readTree and
 * readObject, each server's volumes through readVolume, and then the connections. Trees are read
 * and cross-checked by checkTree first, because servers, volumes and connections look objects up
 * in the ObjectIndex each tree yields. Names of trees, objects, servers, volumes and paths are
 * compared upper-cased, so they clash whatever their case.
 */
#include "simnetDescription.h"

#include "bcpException.h"
#include "simnetName.h"
#include "simnetStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>
#include <set>

namespace simnet {

using nlohmann::json;

namespace {

// Every refusal in this file ends here, as "path: problem" under Store::InvalidDescription. Being
// [[noreturn]], it lets callers such as Fields::rights and the attribute converter in readObject
// end without a return after it.
[[noreturn]] void refuse(const std::string& path, const std::string& problem) {
    throw bcpException(path + ": " + problem, Store::InvalidDescription, __FILE__, __LINE__, "simnet");
}

// Upper-cases byte by byte to make case-insensitive keys. The cast to unsigned char keeps bytes
// above 0x7F from reaching std::toupper as negative values, which it does not accept.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Gives words for the kind of value found, used in "expected ..., found ..." messages. Every kind
// not listed falls to the default and is called a number; this includes the integer, unsigned and
// floating kinds.
const char* typeName(const json& value) {
    switch (value.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "a list";
    case json::value_t::object:
        return "an object";
    default:
        return "a number";
    }
}

// What the host's file systems take: a name of a path (NAME_MAX) and a whole path (PATH_MAX).
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kLongestPath = 4095;

// Classes that can hold other objects. requireContainer accepts only these, so only they can be
// parents, server contexts and default contexts.
const std::set<std::string> kContainerClasses = {"Organization", "Organizational Unit", "Locality", "Country",
                                                 "domain"};
// Classes that hold no objects. Together with the container classes, these are the only values
// readObject accepts for "class".
const std::set<std::string> kLeafClasses = {"User", "Group", "BCP Server", "Volume", "Profile", "Organizational Role"};

// Reads one JSON object's fields, checking each one's type, and refuses the fields it
// does not know, so a misspelt field is an error instead of a silently missing setting.
class Fields {
public:
    // Checks that the value is an object and that every key is one of known before any field is
    // read, so a misspelt key is reported at that key. An empty path stands for the root and is
    // reported as "description". The value is held by reference, so a Fields must not outlive the
    // JSON it reads.
    Fields(const json& value, std::string path, std::initializer_list<const char*> known)
        : m_value(value), m_path(std::move(path)) {
        if (!value.is_object())
            refuse(m_path.empty() ? "description" : m_path,
                   std::string("expected an object, found ") + typeName(value));
        for (auto it = value.begin(); it != value.end(); ++it) {
            bool found = false;
            for (const char* name : known)
                found = found || it.key() == name;
            if (!found)
                refuse(field(it.key()), "unknown field");
        }
    }

    // Builds the dotted path of a field for messages. With path "trees[0]" and name "objects" it
    // gives "trees[0].objects"; at the root, where the path is empty, it gives just the name.
    std::string field(const std::string& name) const { return m_path.empty() ? name : m_path + "." + name; }
    // Keys match exactly, case included. Callers test this before raw, since at() throws for a
    // missing key.
    bool has(const char* name) const { return m_value.contains(name); }
    const json& raw(const char* name) const { return m_value.at(name); }

    // An absent field is refused when required and otherwise gives the fallback. A present one
    // must be a JSON string. An empty string is accepted here, so callers that need content check
    // for it themselves.
    std::string text(const char* name, bool required = false, const std::string& fallback = "") const {
        if (!has(name)) {
            if (required)
                refuse(field(name), "missing");
            return fallback;
        }
        const json& value = raw(name);
        if (!value.is_string())
            refuse(field(name), std::string("expected a string, found ") + typeName(value));
        return value.get<std::string>();
    }

    // Reads a required, non-empty string with no NUL byte. It reads "name" unless another key is
    // given; connections read "station" this way.
    std::string name(const char* key = "name") const {
        std::string value = text(key, true);
        if (value.empty())
            refuse(field(key), "must not be empty");
        refuseNul(key, value);
        return value;
    }

    // A name ends at a NUL byte for the file system and for the directory: it cannot hold one.
    void refuseNul(const char* key, const std::string& value) const {
        if (value.find('\0') != std::string::npos)
            refuse(field(key), "must not hold a NUL byte");
    }

    // An absent field gives the fallback with no range check, which is how callers use 0 to mean
    // "not given" even when the minimum is 1. A present field must be a JSON integer, so 2.0 is
    // refused.
    std::int64_t integer(const char* name, std::int64_t fallback, std::int64_t minimum, std::int64_t maximum) const {
        if (!has(name))
            return fallback;
        const json& value = raw(name);
        if (!value.is_number_integer())
            refuse(field(name), std::string("expected a whole number, found ") + typeName(value));
        // An unsigned value past INT64_MAX is clamped instead of being turned into a negative
        // number. For example, 18446744073709551615 becomes INT64_MAX, so with a maximum of 255 it
        // is refused as too large instead of being read as -1.
        const std::int64_t result =
            value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)
                ? INT64_MAX
                : value.get<std::int64_t>();
        if (result < minimum || result > maximum)
            refuse(field(name), "must be between " + std::to_string(minimum) + " and " + std::to_string(maximum));
        return result;
    }

    // Takes only true or false; 1 and "yes" are refused.
    bool flag(const char* name, bool fallback) const {
        if (!has(name))
            return fallback;
        const json& value = raw(name);
        if (!value.is_boolean())
            refuse(field(name), std::string("expected true or false, found ") + typeName(value));
        return value.get<bool>();
    }

    // An absent field gives an empty list. A present one must be a list whose every element is a
    // string; an offender is reported as "field[i]".
    std::vector<std::string> texts(const char* name) const {
        std::vector<std::string> result;
        if (!has(name))
            return result;
        const json& value = raw(name);
        if (!value.is_array())
            refuse(field(name), std::string("expected a list of strings, found ") + typeName(value));
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_string())
                refuse(field(name) + "[" + std::to_string(i) + "]",
                       std::string("expected a string, found ") + typeName(value[i]));
            result.push_back(value[i].get<std::string>());
        }
        return result;
    }

    // An absent field gives a shared empty array, so callers loop zero times. The array is a
    // function-local static, so the returned reference stays valid.
    const json& list(const char* name) const {
        static const json empty = json::array();
        if (!has(name))
            return empty;
        const json& value = raw(name);
        if (!value.is_array())
            refuse(field(name), std::string("expected a list, found ") + typeName(value));
        return value;
    }

    // Reads file-system rights given either as an integer mask from 0 to 0x1FF or as letters for
    // rightsFromText. Errors from the letters are rethrown at this field's path. For example,
    // "[RW]" gives 0x1 | 0x2 = 0x3.
    std::uint32_t rights(const char* name, bool required, std::uint32_t fallback) const {
        if (!has(name)) {
            if (required)
                refuse(field(name), "missing");
            return fallback;
        }
        const json& value = raw(name);
        if (value.is_number_integer()) {
            const std::int64_t mask = value.get<std::int64_t>();
            if (mask < 0 || mask > 0x1FF)
                refuse(field(name), "a rights mask is between 0 and 0x1FF");
            return static_cast<std::uint32_t>(mask);
        }
        if (!value.is_string())
            refuse(field(name), std::string("expected rights letters or a mask, found ") + typeName(value));
        try {
            return rightsFromText(value.get<std::string>());
        } catch (const bcpException& e) {
            refuse(field(name), e.getDescription());
        }
    }

    // A volume-relative path in stored form, each of its names one the host's file system takes.
    std::string volumePath(const char* name, bool allowRoot) const {
        const std::string given = text(name, true);
        refuseNul(name, given);
        // Said without the path, so a huge one never makes a huge message.
        if (given.size() > kLongestPath)
            refuse(field(name), "the path is longer than " + std::to_string(kLongestPath) + " bytes");
        // Splits on both '/' and '\\' and checks each name's length. start may reach size() so the
        // last name is checked too. For "DOCS/A.TXT" the names are [0,4) and [5,10); start then
        // becomes 11 and the loop ends.
        for (std::size_t start = 0; start <= given.size();) {
            const std::size_t end = std::min(given.find_first_of("/\\", start), given.size());
            if (end - start > kLongestName)
                refuse(field(name), "a name in the path is longer than " + std::to_string(kLongestName) + " bytes");
            start = end + 1;
        }
        std::string path;
        try {
            // Any failure of Store::normalizePath is reported as the path leaving the volume,
            // quoting the path as it was given.
            path = Store::normalizePath(given);
        } catch (const bcpException&) {
            refuse(field(name), "\"" + given + "\" leaves the volume");
        }
        // An empty normalized path is the volume root. Only the trustees' reading passes allowRoot
        // as true.
        if (path.empty() && !allowRoot)
            refuse(field(name), "must name an entry below the volume root");
        return path;
    }

    const std::string& path() const { return m_path; }

private:
    const json& m_value;
    // The prefix for every field path this reader reports; it is empty at the root.
    std::string m_path;
};

// Appends a list position to a path: "trees" and 2 give "trees[2]".
std::string indexed(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// The components of a typeless full name; refuses typed names and empty parts.
std::vector<std::string> checkedNameParts(const std::string& fullName, const std::string& path) {
    // Each part, as nameParts splits the name, must be non-empty and hold no '='. checkTree reuses
    // this only to count depth, on names readObject has already checked, so it never refuses
    // there.
    std::vector<std::string> parts = nameParts(fullName);
    for (const auto& p : parts) {
        if (p.empty())
            refuse(path, "\"" + fullName + "\" has an empty name part");
        if (p.find('=') != std::string::npos)
            refuse(path, "\"" + fullName + "\" is typed; write names typeless (\"alice.Sales.Acme\")");
    }
    return parts;
}

// What the checks need to know about a tree's objects (upper-cased full name -> class).
using ObjectIndex = std::map<std::string, std::string>;

// Looks the name up upper-cased, so "ALICE.SALES.ACME" finds "alice.Sales.Acme". When wantedClass
// is given, the stored class must equal it exactly; nullptr accepts any class.
void requireObject(const ObjectIndex& objects, const std::string& fullName, const std::string& path,
                   const std::string& treeName, const char* wantedClass = nullptr) {
    auto found = objects.find(upper(fullName));
    if (found == objects.end())
        refuse(path, "no object \"" + fullName + "\" in tree " + treeName);
    if (wantedClass && found->second != wantedClass)
        refuse(path, "\"" + fullName + "\" is a " + found->second + ", not a " + wantedClass);
}

// Works like requireObject, but the object's class must be one of kContainerClasses, so a User
// cannot be a parent or a context.
void requireContainer(const ObjectIndex& objects, const std::string& fullName, const std::string& path,
                      const std::string& treeName) {
    auto found = objects.find(upper(fullName));
    if (found == objects.end())
        refuse(path, "no context \"" + fullName + "\" in tree " + treeName);
    if (!kContainerClasses.count(found->second))
        refuse(path, "\"" + fullName + "\" is a " + found->second + ", not a container");
}

// Reads one directory object and checks only its format and its own rules. References to other
// objects (parent, members, attribute-right trustees) wait for checkTree, which sees the whole
// tree. Named fields become entries of object.attributes under their directory attribute names,
// and the free "attributes" object then adds more.
Description::Object readObject(const json& value, const std::string& path) {
    Fields f(value, path,
             {"name",
              "class",
              "id",
              "password",
              "full_name",
              "email",
              "description",
              "login_script",
              "disabled",
              "allowed_addresses",
              "max_connections",
              "password_required",
              "password_allow_change",
              "password_minimum_length",
              "password_unique_required",
              "previous_passwords",
              "password_expired",
              "password_expiration_time",
              "password_expiration_interval",
              "grace_logins_limit",
              "grace_logins",
              "members",
              "attributes",
              "attribute_rights"});
    Description::Object object;
    object.fullName = f.name();
    checkedNameParts(object.fullName, f.field("name"));
    object.baseClass = f.text("class", true);
    if (!kContainerClasses.count(object.baseClass) && !kLeafClasses.count(object.baseClass))
        refuse(f.field("class"), "unknown class \"" + object.baseClass + "\"");
    // An absent "id" gives 0, meaning no ID. A given ID runs from 1 to 0xFFFFFFFF, and checkTree
    // keeps given IDs unique across all trees.
    object.id = f.integer("id", 0, 1, 0xFFFFFFFFll);

    const bool isUser = object.baseClass == "User";
    // User-only settings on any other class are refused rather than ignored.
    for (const char* userField :
         {"password", "disabled", "allowed_addresses", "max_connections", "password_required", "password_allow_change",
          "password_minimum_length", "password_unique_required", "previous_passwords", "password_expired",
          "password_expiration_time", "password_expiration_interval", "grace_logins_limit", "grace_logins"})
        if (!isUser && f.has(userField))
            refuse(f.field(userField), "only a User has this field");
    if (object.baseClass != "Group" && f.has("members"))
        refuse(f.field("members"), "only a Group has members");

    auto& a = object.attributes;
    // put stores a one-value attribute, replacing any value already under that name.
    auto put = [&](const char* name, const std::string& value) { a[name] = {value}; };
    if (f.has("password")) {
        object.hasPassword = true;
        object.password = f.text("password");
        // An empty password is never a password: leave the field out for a user without one.
        if (object.password.empty())
            refuse(f.field("password"), "must not be empty (leave it out for a user without a password)");
    }
    object.previousPasswords = f.texts("previous_passwords");
    if (f.has("full_name"))
        put("Full Name", f.text("full_name"));
    if (f.has("email"))
        put("Email Address", f.text("email"));
    if (f.has("description"))
        put("Description", f.text("description"));
    if (f.has("login_script"))
        put("Login Script", f.text("login_script"));
    // Flags are stored as "1" or "0". The fallback passed never applies, since presence was
    // checked just before.
    if (f.has("disabled"))
        put("Login Disabled", f.flag("disabled", false) ? "1" : "0");
    if (f.has("allowed_addresses"))
        a["Network Address Restriction"] = f.texts("allowed_addresses");
    if (f.has("max_connections"))
        put("Login Maximum Simultaneous", std::to_string(f.integer("max_connections", 0, 1, 65535)));
    if (f.has("password_required"))
        put("Password Required", f.flag("password_required", true) ? "1" : "0");
    if (f.has("password_allow_change"))
        put("Password Allow Change", f.flag("password_allow_change", true) ? "1" : "0");
    if (f.has("password_minimum_length"))
        put("Password Minimum Length", std::to_string(f.integer("password_minimum_length", 0, 0, 128)));
    if (f.has("password_unique_required"))
        put("Password Unique Required", f.flag("password_unique_required", false) ? "1" : "0");
    // Read before password_expiration_time, so the two can be refused together whatever their
    // order in the JSON.
    object.passwordExpired = f.flag("password_expired", false);
    if (f.has("password_expiration_time")) {
        if (object.passwordExpired)
            refuse(f.field("password_expiration_time"), "give either this or password_expired");
        put("Password Expiration Time", std::to_string(f.integer("password_expiration_time", 0, 0, INT64_MAX)));
    }
    if (f.has("password_expiration_interval"))
        put("Password Expiration Interval", std::to_string(f.integer("password_expiration_interval", 0, 0, INT64_MAX)));
    if (f.has("grace_logins_limit"))
        put("Login Grace Limit", std::to_string(f.integer("grace_logins_limit", 0, 0, 255)));
    if (f.has("grace_logins"))
        put("Login Grace Remaining", std::to_string(f.integer("grace_logins", 0, 0, 255)));
    // password_expired set to true is refused unless a password is also given.
    if (object.passwordExpired && !f.has("password"))
        refuse(f.field("password_expired"), "a user without a password cannot have an expired one");
    object.members = f.texts("members");

    // Each attribute right names a trustee, an attribute (or AllAttributes) and rights given as a
    // mask or as letters. Whether the trustee exists is checked later, in checkTree.
    const json& rights = f.list("attribute_rights");
    std::set<std::pair<std::string, std::string>> rightKeys;
    for (std::size_t i = 0; i < rights.size(); ++i) {
        Fields fr(rights[i], indexed(f.field("attribute_rights"), i), {"trustee", "attribute", "rights"});
        Description::Object::AttributeRight right;
        right.trustee = fr.text("trustee", true);
        right.attribute = fr.text("attribute", true);
        if (right.attribute.empty())
            refuse(fr.field("attribute"), "must name an attribute or " + std::string(AllAttributes));
        fr.refuseNul("attribute", right.attribute);
        if (!fr.has("rights"))
            refuse(fr.field("rights"), "missing");
        const json& mask = fr.raw("rights");
        constexpr std::int64_t kAll =
            AttributeCompare | AttributeRead | AttributeWrite | AttributeAddSelf | AttributeSupervisor;
        // An integer mask must not be negative and must have no bit outside the five attribute
        // rights in kAll.
        if (mask.is_number_integer()) {
            if (mask.get<std::int64_t>() < 0 || (mask.get<std::int64_t>() & ~kAll) != 0)
                refuse(fr.field("rights"), "an attribute rights mask holds only the bits of 0x2F");
            right.rights = static_cast<std::uint32_t>(mask.get<std::int64_t>());
        } else if (mask.is_string()) {
            try {
                right.rights = attributeRightsFromText(mask.get<std::string>());
            } catch (const bcpException& e) {
                refuse(fr.field("rights"), e.getDescription());
            }
        } else {
            refuse(fr.field("rights"), std::string("expected rights letters or a mask, found ") + typeName(mask));
        }
        // Allows one entry per trustee and attribute, compared upper-cased; a second entry for the
        // same pair is refused, not merged.
        if (!rightKeys.emplace(upper(right.trustee), upper(right.attribute)).second)
            refuse(fr.field("trustee"),
                   "\"" + right.trustee + "\" already has rights over \"" + right.attribute + "\"");
        object.attributeRights.push_back(right);
    }

    // Free-form attributes are read after every named field, so the check below can refuse a name
    // such as "Email Address" that a named field has already set.
    if (f.has("attributes")) {
        const json& attributes = f.raw("attributes");
        const std::string attributesPath = f.field("attributes");
        if (!attributes.is_object())
            refuse(attributesPath, std::string("expected an object, found ") + typeName(attributes));
        for (auto it = attributes.begin(); it != attributes.end(); ++it) {
            const std::string path2 = attributesPath + "." + it.key();
            if (it.key().empty())
                refuse(path2, "an attribute needs a name");
            if (a.count(it.key()))
                refuse(path2, "already set by its own field");
            // Converts one scalar: strings stay as they are, integers become decimal, and booleans
            // become "1"/"0" like the named flags. Floats, null, lists and objects are refused at
            // the given path.
            auto one = [&](const json& v, const std::string& p) -> std::string {
                if (v.is_string())
                    return v.get<std::string>();
                if (v.is_number_integer())
                    return std::to_string(v.get<std::int64_t>());
                if (v.is_boolean())
                    return v.get<bool>() ? "1" : "0";
                refuse(p, std::string("expected a string, a whole number or true/false, found ") + typeName(v));
            };
            // A list makes a multi-valued attribute with one value per element, in order. An empty
            // list adds no attribute at all, because the entry is created only inside the loop. A
            // single value appends one value.
            if (it.value().is_array()) {
                for (std::size_t i = 0; i < it.value().size(); ++i)
                    a[it.key()].push_back(one(it.value()[i], indexed(path2, i)));
            } else {
                a[it.key()].push_back(one(it.value(), path2));
            }
        }
    }
    return object;
}

// Reads a tree's name, optional default context and objects in their given order. checkTree does
// the cross-checks and the ordering afterwards.
Description::Tree readTree(const json& value, const std::string& path) {
    Fields f(value, path, {"name", "default_context", "objects"});
    Description::Tree tree;
    tree.name = f.name();
    tree.defaultContext = f.text("default_context");
    const json& objects = f.list("objects");
    for (std::size_t i = 0; i < objects.size(); ++i)
        tree.objects.push_back(readObject(objects[i], indexed(f.field("objects"), i)));
    return tree;
}

// Checks the objects of a tree against each other and orders parents before children.
ObjectIndex checkTree(Description::Tree& tree, const std::string& path, std::set<std::int64_t>& ids) {
    ObjectIndex index;
    // The first pass fills the index with every object, so the second pass can resolve parents,
    // members and trustees listed later. ID 0 means none and is skipped. ids is shared across
    // trees.
    for (std::size_t i = 0; i < tree.objects.size(); ++i) {
        const auto& object = tree.objects[i];
        const std::string objectPath = indexed(path + ".objects", i);
        if (!index.emplace(upper(object.fullName), object.baseClass).second)
            refuse(objectPath + ".name", "\"" + object.fullName + "\" is defined twice");
        if (object.id && !ids.insert(object.id).second)
            refuse(objectPath + ".id", "object ID " + std::to_string(object.id) + " is used twice");
    }
    for (std::size_t i = 0; i < tree.objects.size(); ++i) {
        const auto& object = tree.objects[i];
        const std::string objectPath = indexed(path + ".objects", i);
        // A non-empty second part from splitLeaf must name a container in this tree; an empty one
        // has no parent to check.
        const std::string parent = splitLeaf(object.fullName).second;
        if (!parent.empty())
            requireContainer(index, parent, objectPath + ".name", tree.name);
        for (std::size_t m = 0; m < object.members.size(); ++m)
            requireObject(index, object.members[m], indexed(objectPath + ".members", m), tree.name);
        for (std::size_t r = 0; r < object.attributeRights.size(); ++r)
            requireObject(index, object.attributeRights[r].trustee,
                          indexed(objectPath + ".attribute_rights", r) + ".trustee", tree.name);
    }
    // A given default context must be a container of this tree.
    if (!tree.defaultContext.empty())
        requireContainer(index, tree.defaultContext, path + ".default_context", tree.name);

    // Depth is the number of name parts. The stable sort puts "Acme" (1) before "Sales.Acme" (2)
    // before "alice.Sales.Acme" (3), keeping the given order among equal depths.
    auto depth = [](const Description::Object& o) { return checkedNameParts(o.fullName, "").size(); };
    std::stable_sort(tree.objects.begin(), tree.objects.end(),
                     [&](const Description::Object& a, const Description::Object& b) { return depth(a) < depth(b); });
    // The index is keyed by name, so sorting the list afterwards leaves it valid.
    return index;
}

// Reads one volume of a server. objects is the server's tree index, or null when the server has no
// tree; in that case every field naming a directory object is refused. The files list is read
// first and fills entries, the set of paths that deleted files, trustees, masks and space limits
// must then refer to.
Description::Volume readVolume(const json& value, const std::string& path, const ObjectIndex* objects,
                               const std::string& treeName) {
    Fields f(value, path,
             {"name", "number", "size_kb", "block_size", "max_dir_entries", "name_spaces", "purge_immediate", "files",
              "deleted", "trustees", "inherited_rights_masks", "space_limits", "user_space_limits"});
    Description::Volume volume;
    volume.name = f.name();
    // A '.' would make the volume's directory object a name in some other container.
    if (volume.name.find_first_of("/\\:. ") != std::string::npos)
        refuse(f.field("name"), "a volume name has no '/', '\\', ':', '.' or blank");
    if (!f.has("number"))
        refuse(f.field("number"), "missing");
    // "number" is required and runs from 0 to 254. The fallback 0 is never used, since absence is
    // refused just above.
    volume.number = static_cast<int>(f.integer("number", 0, 0, 254));
    // Defaults come from the Volume's own initial values. Capping at INT64_MAX / 1024 keeps sizeKb
    // * 1024 within int64.
    volume.sizeKb = f.integer("size_kb", volume.sizeKb, 1, INT64_MAX / 1024);
    volume.blockSize = f.integer("block_size", volume.blockSize, 512, 1 << 20);
    volume.maxDirEntries = f.integer("max_dir_entries", volume.maxDirEntries, 1, 0xFFFFFFFFll);
    // An absent field keeps the default name spaces. A given list must hold at least one entry,
    // each non-empty and free of commas.
    if (f.has("name_spaces")) {
        volume.nameSpaces = f.texts("name_spaces");
        if (volume.nameSpaces.empty())
            refuse(f.field("name_spaces"), "a volume has at least one name space");
        for (std::size_t i = 0; i < volume.nameSpaces.size(); ++i)
            if (volume.nameSpaces[i].empty() || volume.nameSpaces[i].find(',') != std::string::npos)
                refuse(indexed(f.field("name_spaces"), i), "a name space is one word");
    }
    volume.purgeImmediate = f.flag("purge_immediate", false);

    auto needTree = [&](const std::string& fieldPath) {
        if (!objects)
            refuse(fieldPath, "the server belongs to no tree, so no directory object can be named");
    };
    auto requireUser = [&](const std::string& name, const std::string& fieldPath, const char* wanted) {
        needTree(fieldPath);
        requireObject(*objects, name, fieldPath, treeName, wanted);
    };

    // Every entry the volume will have: path (upper-cased) -> is a directory.
    std::map<std::string, bool> entries{{"", true}};
    const json& files = f.list("files");
    for (std::size_t i = 0; i < files.size(); ++i) {
        Fields ff(files[i], indexed(f.field("files"), i),
                  {"path", "directory", "content", "size", "attributes", "owner", "created", "modified"});
        Description::File file;
        // A file entry cannot be the volume root itself.
        file.path = ff.volumePath("path", false);
        file.directory = ff.flag("directory", false);
        // A directory takes neither content nor size, and a file takes at most one of the two.
        if (file.directory && (ff.has("content") || ff.has("size")))
            refuse(ff.field(ff.has("content") ? "content" : "size"), "a directory has no content");
        if (ff.has("content") && ff.has("size"))
            refuse(ff.field("size"), "give either content or size");
        file.content = ff.text("content");
        // A size stands for content of that many 'x' bytes, up to 64 << 20 = 67,108,864.
        if (ff.has("size"))
            file.content.assign(static_cast<std::size_t>(ff.integer("size", 0, 0, 64 << 20)), 'x');
        file.attributes = static_cast<std::uint32_t>(ff.integer("attributes", 0, 0, 0xFFFFFFFFll));
        if (ff.has("owner")) {
            file.owner = ff.text("owner");
            requireUser(file.owner, ff.field("owner"), nullptr);
        }
        file.created = ff.integer("created", 0, 0, INT64_MAX);
        file.modified = ff.integer("modified", 0, 0, INT64_MAX);

        // Checks against earlier entries in list order. A path already seen as a file is refused
        // again. A path already known as a directory, whether listed or implied by a deeper path,
        // may be listed again only as a directory: for "A/B" followed by a file "A", the second is
        // refused as having entries below it.
        const std::string key = upper(file.path);
        auto found = entries.find(key);
        if (found != entries.end() && !found->second)
            refuse(ff.field("path"), "\"" + file.path + "\" is given twice");
        if (found != entries.end() && !file.directory)
            refuse(ff.field("path"), "\"" + file.path + "\" has entries below it, so it is a directory");
        // The folders above the entry appear by themselves; none of them may be a file.
        for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1)) {
            // For the key "A/B/C" the loop inserts "A" and "A/B" as directories. emplace keeps an
            // entry that already exists, so a file found at either place is refused.
            auto above = entries.emplace(key.substr(0, slash), true).first;
            if (!above->second)
                refuse(ff.field("path"), "\"" + file.path.substr(0, slash) + "\" is a file, not a directory");
        }
        entries[key] = file.directory;
        volume.files.push_back(file);
    }

    // Looks a path up upper-cased in entries, where "" is the root; directoryOnly refuses files.
    auto requireEntry = [&](const std::string& entryPath, const std::string& fieldPath, bool directoryOnly) {
        auto found = entries.find(upper(entryPath));
        if (found == entries.end())
            refuse(fieldPath, "no entry \"" + entryPath + "\" on volume " + volume.name);
        if (directoryOnly && !found->second)
            refuse(fieldPath, "\"" + entryPath + "\" is a file, not a directory");
    };

    const json& deleted = f.list("deleted");
    for (std::size_t i = 0; i < deleted.size(); ++i) {
        Fields fd(deleted[i], indexed(f.field("deleted"), i),
                  {"path", "content", "size", "deleted_by", "deleted", "owner"});
        Description::DeletedFile file;
        file.path = fd.volumePath("path", false);
        // The containing directory must be among the files' entries: "DOCS/OLD.TXT" needs the
        // directory "DOCS", while "OLD.TXT" needs the root, which always exists. The deleted path
        // itself is not looked up.
        const auto slash = file.path.rfind('/');
        const std::string directory = slash == std::string::npos ? "" : file.path.substr(0, slash);
        requireEntry(directory, fd.field("path"), true);
        if (fd.has("content") && fd.has("size"))
            refuse(fd.field("size"), "give either content or size");
        file.content = fd.text("content");
        if (fd.has("size"))
            file.content.assign(static_cast<std::size_t>(fd.integer("size", 0, 0, 64 << 20)), 'x');
        // deleted_by and owner may name an object of any class in the server's tree.
        if (fd.has("deleted_by")) {
            file.deletedBy = fd.text("deleted_by");
            requireUser(file.deletedBy, fd.field("deleted_by"), nullptr);
        }
        if (fd.has("owner")) {
            file.owner = fd.text("owner");
            requireUser(file.owner, fd.field("owner"), nullptr);
        }
        file.deleted = fd.integer("deleted", 0, 0, INT64_MAX);
        volume.deleted.push_back(file);
    }

    const json& trustees = f.list("trustees");
    std::set<std::pair<std::string, std::string>> trusteeKeys;
    for (std::size_t i = 0; i < trustees.size(); ++i) {
        Fields ft(trustees[i], indexed(f.field("trustees"), i), {"path", "object", "rights"});
        Description::Trustee trustee;
        // A trustee may sit on the root, given as an empty path, or on any listed or implied
        // entry, file or directory.
        trustee.path = ft.volumePath("path", true);
        requireEntry(trustee.path, ft.field("path"), false);
        trustee.object = ft.text("object", true);
        requireUser(trustee.object, ft.field("object"), nullptr);
        trustee.rights = ft.rights("rights", true, 0);
        // Allows one entry per path and trustee object, compared upper-cased.
        if (!trusteeKeys.emplace(upper(trustee.path), upper(trustee.object)).second)
            refuse(ft.field("object"), "\"" + trustee.object + "\" is already a trustee of \"" + trustee.path + "\"");
        volume.trustees.push_back(trustee);
    }

    const json& masks = f.list("inherited_rights_masks");
    std::set<std::string> maskPaths;
    for (std::size_t i = 0; i < masks.size(); ++i) {
        Fields fm(masks[i], indexed(f.field("inherited_rights_masks"), i), {"path", "rights"});
        Description::PathMask mask;
        // An inherited rights mask needs an existing entry below the root, with at most one mask
        // per path; its rights are required.
        mask.path = fm.volumePath("path", false);
        requireEntry(mask.path, fm.field("path"), false);
        if (!maskPaths.insert(upper(mask.path)).second)
            refuse(fm.field("path"), "\"" + mask.path + "\" already has a mask");
        mask.mask = fm.rights("rights", true, 0);
        volume.inheritedRightsMasks.push_back(mask);
    }

    const json& limits = f.list("space_limits");
    std::set<std::string> limitPaths;
    for (std::size_t i = 0; i < limits.size(); ++i) {
        Fields fl(limits[i], indexed(f.field("space_limits"), i), {"path", "limit_kb"});
        Description::PathLimit limit;
        limit.path = fl.volumePath("path", false);
        // Space limits go on directories only, with at most one per path. limit_kb is required,
        // and 0 is allowed.
        requireEntry(limit.path, fl.field("path"), true);
        if (!limitPaths.insert(upper(limit.path)).second)
            refuse(fl.field("path"), "\"" + limit.path + "\" already has a limit");
        if (!fl.has("limit_kb"))
            refuse(fl.field("limit_kb"), "missing");
        limit.limitKb = fl.integer("limit_kb", 0, 0, INT64_MAX / 1024);
        volume.spaceLimits.push_back(limit);
    }

    const json& userLimits = f.list("user_space_limits");
    std::set<std::string> limitUsers;
    for (std::size_t i = 0; i < userLimits.size(); ++i) {
        Fields fu(userLimits[i], indexed(f.field("user_space_limits"), i), {"user", "limit_kb"});
        Description::UserLimit limit;
        limit.user = fu.text("user", true);
        // The user must be of class User in the server's tree, with at most one limit per user.
        requireUser(limit.user, fu.field("user"), "User");
        if (!limitUsers.insert(upper(limit.user)).second)
            refuse(fu.field("user"), "\"" + limit.user + "\" already has a limit");
        if (!fu.has("limit_kb"))
            refuse(fu.field("limit_kb"), "missing");
        limit.limitKb = fu.integer("limit_kb", 0, 0, INT64_MAX / 1024);
        volume.userSpaceLimits.push_back(limit);
    }
    return volume;
}

} // namespace

namespace {

// Letters of a rights table to their mask; blanks and brackets ("[RWCEMF]") pass.
template <std::size_t N>
std::uint32_t maskOfLetters(const std::string& letters, const std::pair<char, std::uint32_t> (&table)[N],
                            const char* what, const char* known) {
    // Letters match case-insensitively, and repeated letters are harmless because bits are ORed:
    // "[rw r]" gives 0x1 | 0x2 = 0x3, and an empty string gives 0. An unknown letter throws with
    // the known letters in the message; the readers in this file rethrow that at the field's path.
    std::uint32_t mask = 0;
    for (char c : letters) {
        if (c == ' ' || c == '[' || c == ']')
            continue;
        const auto* right = std::find_if(std::begin(table), std::end(table), [c](const auto& entry) {
            return std::toupper(static_cast<unsigned char>(c)) == entry.first;
        });
        if (right == std::end(table))
            throw bcpException(std::string("unknown ") + what + " '" + c + "' (rights are " + known + ")",
                               Store::InvalidDescription, __FILE__, __LINE__, "simnet");
        mask |= right->second;
    }
    return mask;
}

} // namespace

// Converts file-system rights letters to their mask; Fields::rights uses it for letter strings.
std::uint32_t rightsFromText(const std::string& letters) {
    static const std::pair<char, std::uint32_t> kRights[] = {{'R', 0x1},  {'W', 0x2},  {'C', 0x8},  {'E', 0x10},
                                                             {'A', 0x20}, {'F', 0x40}, {'M', 0x80}, {'S', 0x100}};
    return maskOfLetters(letters, kRights, "right", "S R W C E M F A");
}

// Does the same for attribute rights, over the five Attribute* values; readObject uses it for
// attribute_rights entries given as letters.
std::uint32_t attributeRightsFromText(const std::string& letters) {
    static const std::pair<char, std::uint32_t> kRights[] = {{'C', AttributeCompare},
                                                             {'R', AttributeRead},
                                                             {'W', AttributeWrite},
                                                             {'A', AttributeAddSelf},
                                                             {'S', AttributeSupervisor}};
    return maskOfLetters(letters, kRights, "attribute right", "S W R C A");
}

namespace {

// Declared ahead so that loadDescription, defined above it, can call it.
Description readDescription(const json& root);

// Where the parser stands: the field path of the value being read, so a value the
// parser itself refuses (a number beyond any range) is reported at its field.
class ParsePosition {
public:
    // Called by json::parse for each parse event, keeping one frame per open object or list.
    // Returning true keeps every value. A key event sets the current object's key, and either a
    // scalar value or the end of a nested object or list counts as one finished element of an
    // enclosing list.
    bool follow(int /*depth*/, json::parse_event_t event, const json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
            m_frames.push_back(Frame{false, 0, ""});
            break;
        case json::parse_event_t::array_start:
            m_frames.push_back(Frame{true, 0, ""});
            break;
        case json::parse_event_t::key:
            if (!m_frames.empty() && parsed.is_string())
                m_frames.back().key = parsed.get<std::string>();
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            if (!m_frames.empty())
                m_frames.pop_back();
            elementDone();
            break;
        case json::parse_event_t::value:
            elementDone();
            break;
        }
        return true;
    }

    // Joins the open frames into a field path, with keys after dots and list positions in
    // brackets. For {"trees":[{"name":1e999}]} the frames when the number fails are the root with
    // key "trees", the list at index 0 and the object with key "name", giving "trees[0].name".
    // With no frames open it gives "description".
    std::string path() const {
        std::string result;
        for (const Frame& frame : m_frames) {
            if (frame.isArray)
                result += "[" + std::to_string(frame.index) + "]";
            else if (!frame.key.empty())
                result += (result.empty() ? "" : ".") + frame.key;
        }
        return result.empty() ? "description" : result;
    }

private:
    struct Frame {
        bool isArray;
        std::size_t index;
        std::string key;
    };
    // Advances the enclosing list's index. Inside an object nothing changes, because the next key
    // replaces the frame's key.
    void elementDone() {
        if (!m_frames.empty() && m_frames.back().isArray)
            ++m_frames.back().index;
    }
    std::vector<Frame> m_frames;
};

} // namespace

// Refuses oversized text before parsing it, then parses with the position tracker and hands the
// parsed tree to readDescription.
Description loadDescription(const std::string& jsonText) {
    if (jsonText.size() > MaxDescriptionBytes)
        refuse("description", "larger than " + std::to_string(MaxDescriptionBytes) + " bytes");
    json root;
    ParsePosition position;
    try {
        root = json::parse(jsonText, [&position](int depth, json::parse_event_t event, json& parsed) {
            return position.follow(depth, event, parsed);
        });
    } catch (const json::parse_error& e) {
        refuse("description", std::string("not valid JSON: ") + e.what());
    } catch (const json::exception& e) {
        // Valid syntax, but a value no field can hold (1e999). The library's own
        // "[json.exception...] " tag says nothing to the reader.
        std::string reason = e.what();
        // Strips everything up to and including the first "] ", but only when the message starts
        // with '['.
        if (!reason.empty() && reason.front() == '[' && reason.find("] ") != std::string::npos)
            reason.erase(0, reason.find("] ") + 2);
        refuse(position.path(), "not a usable value: " + reason);
    }
    return readDescription(root);
}

namespace {

// Reads fields in a fixed order whatever their order in the JSON: settings, then trees, then
// servers, then connections. Each section can therefore refer to everything read before it.
Description readDescription(const json& root) {
    Description d;
    Fields f(root, "", {"crypt_cost", "workstation", "discovery", "trees", "servers", "connections"});
    // crypt_cost runs from 0 to 11 and is 0 when absent.
    d.cryptCost = static_cast<int>(f.integer("crypt_cost", 0, 0, 11));
    if (f.has("workstation")) {
        Fields w(f.raw("workstation"), "workstation", {"address"});
        // The address keeps the Description's own default when workstation or its address is
        // absent.
        d.stationAddress = w.text("address", false, d.stationAddress);
    }
    if (f.has("discovery")) {
        Fields s(f.raw("discovery"), "discovery", {"slp", "servers", "trees"});
        d.slpEnabled = s.flag("slp", true);
        // These flags tell an absent list from an empty one, which texts alone cannot do.
        d.hasDiscoveredServers = s.has("servers");
        d.discoveredServers = s.texts("servers");
        d.hasDiscoveredTrees = s.has("trees");
        d.discoveredTrees = s.texts("trees");
    }

    const json& trees = f.list("trees");
    std::map<std::string, ObjectIndex> treeObjects;
    std::set<std::int64_t> ids;
    for (std::size_t i = 0; i < trees.size(); ++i) {
        const std::string path = indexed("trees", i);
        d.trees.push_back(readTree(trees[i], path));
        auto& tree = d.trees.back();
        // Tree names must be unique, compared upper-cased. The check comes after readTree, so a
        // duplicate tree's objects are still read first.
        if (treeObjects.count(upper(tree.name)))
            refuse(path + ".name", "tree \"" + tree.name + "\" is defined twice");
        // ids spans every tree, so an object ID is unique in the whole description.
        treeObjects[upper(tree.name)] = checkTree(tree, path, ids);
    }

    const json& servers = f.list("servers");
    std::set<std::string> serverNames;
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const std::string path = indexed("servers", i);
        Fields fs(servers[i], path,
                  {"name", "tree", "context", "address", "default_context", "max_connections", "reachable", "version",
                   "claims_tree", "volumes"});
        Description::Server server;
        server.name = fs.name();
        // Server names obey the same rule as volume names.
        if (server.name.find_first_of("/\\:. ") != std::string::npos)
            refuse(fs.field("name"), "a server name has no '/', '\\', ':', '.' or blank");
        if (!serverNames.insert(upper(server.name)).second)
            refuse(fs.field("name"), "server \"" + server.name + "\" is defined twice");
        server.tree = fs.text("tree");
        // objects stays null for a server with no tree; its context, its default context and any
        // directory object its volumes name are then refused.
        ObjectIndex* objects = nullptr;
        if (!server.tree.empty()) {
            auto found = treeObjects.find(upper(server.tree));
            if (found == treeObjects.end())
                refuse(fs.field("tree"), "no tree \"" + server.tree + "\"");
            objects = &found->second;
        }
        server.context = fs.text("context");
        if (!server.context.empty()) {
            if (!objects)
                refuse(fs.field("context"), "a server without a tree has no directory object");
            requireContainer(*objects, server.context, fs.field("context"), server.tree);
            // The name formed as server name, '.', context must not already belong to an object of
            // the tree.
            if (objects->count(upper(server.name + "." + server.context)))
                refuse(fs.field("name"),
                       "\"" + server.name + "." + server.context + "\" already exists in tree " + server.tree);
        }
        server.address = fs.text("address");
        server.defaultContext = fs.text("default_context");
        if (!server.defaultContext.empty()) {
            if (!objects)
                refuse(fs.field("default_context"), "a server without a tree has no default context");
            requireContainer(*objects, server.defaultContext, fs.field("default_context"), server.tree);
        }
        // max_connections defaults to 250 and bounds each connection's number and the count of
        // connections below.
        server.maxConnections = static_cast<int>(fs.integer("max_connections", 250, 1, 65535));
        server.reachable = fs.flag("reachable", true);
        server.version = fs.text("version");
        server.claimedTree = fs.text("claims_tree");

        const json& volumes = fs.list("volumes");
        std::set<std::string> volumeNames;
        std::set<int> volumeNumbers;
        for (std::size_t v = 0; v < volumes.size(); ++v) {
            const std::string volumePath = indexed(fs.field("volumes"), v);
            server.volumes.push_back(readVolume(volumes[v], volumePath, objects, server.tree));
            const auto& volume = server.volumes.back();
            if (!volumeNames.insert(upper(volume.name)).second)
                refuse(volumePath + ".name", "volume \"" + volume.name + "\" is defined twice on " + server.name);
            if (!volumeNumbers.insert(volume.number).second)
                refuse(volumePath + ".number",
                       "volume number " + std::to_string(volume.number) + " is used twice on " + server.name);
            // Likewise, the name server_volume.context (for server FS1, volume SYS and context
            // Sales.Acme, "FS1_SYS.Sales.Acme") must not already belong to an object of the tree.
            if (objects && !server.context.empty() &&
                objects->count(upper(server.name + "_" + volume.name + "." + server.context)))
                refuse(volumePath + ".name", "\"" + server.name + "_" + volume.name + "." + server.context +
                                                 "\" already exists in tree " + server.tree);
        }
        d.servers.push_back(server);
    }

    const json& connections = f.list("connections");
    std::set<std::pair<std::string, int>> slots;
    for (std::size_t i = 0; i < connections.size(); ++i) {
        const std::string path = indexed("connections", i);
        Fields fc(connections[i], path, {"server", "user", "station", "number"});
        Description::Connection connection;
        connection.server = fc.text("server", true);
        // Servers are found by upper-cased name, and every server has been read before any
        // connection.
        auto server = std::find_if(d.servers.begin(), d.servers.end(), [&](const Description::Server& s) {
            return upper(s.name) == upper(connection.server);
        });
        if (server == d.servers.end())
            refuse(fc.field("server"), "no server \"" + connection.server + "\"");
        connection.user = fc.text("user", true);
        // The user must be a User in the server's own tree, so a server without a tree takes no
        // connections.
        if (server->tree.empty())
            refuse(fc.field("user"), "server " + server->name + " belongs to no tree");
        requireObject(treeObjects[upper(server->tree)], connection.user, fc.field("user"), server->tree, "User");
        connection.station = fc.name("station");
        // Number 0, the fallback, means none was given; it skips both the range 1..max_connections
        // and the duplicate check. A given number must be unique per server.
        connection.number = static_cast<int>(fc.integer("number", 0, 1, server->maxConnections));
        if (connection.number && !slots.emplace(upper(server->name), connection.number).second)
            refuse(fc.field("number"),
                   "connection number " + std::to_string(connection.number) + " on " + server->name + " is used twice");
        d.connections.push_back(connection);
        // Counts this server's connections so far, this one included: with max_connections 2, the
        // third connection to that server is refused whether or not it gives a number.
        const auto taken = std::count_if(d.connections.begin(), d.connections.end(),
                                         [&](const auto& c) { return upper(c.server) == upper(server->name); });
        if (taken > server->maxConnections)
            refuse(path, "server " + server->name + " has only " + std::to_string(server->maxConnections) +
                             " connection slots");
    }
    return d;
}

} // namespace

} // namespace simnet
