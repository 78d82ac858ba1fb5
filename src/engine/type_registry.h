// The registry of component types that scene files may name: how to make each, its scene-set fields,
// its named operations (for delayed calls and named messages) and the checks its scene content must pass.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

#include <concepts>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;
class LoadContext;

// Collects the problems a check finds; each becomes one load error at the component's JSON path.
class Validation {
public:
    void fail(std::string reason) { problems_.push_back(std::move(reason)); }
    const std::vector<std::string>& problems() const { return problems_; }

    // Convenience checks; each reports a clear reason when it fails and returns whether it passed.
    bool requireChildren(const SceneObject& o, std::size_t atLeast, std::string_view why);
    bool requireTag(const SceneObject& o, std::string_view tag, std::string_view why);
    template <class C>
    bool requireComponent(const SceneObject& o, std::string_view componentName, std::string_view why);

private:
    std::vector<std::string> problems_;
};

struct FieldOptions {
    std::optional<double> min = std::nullopt;
    std::optional<double> max = std::nullopt;
};

class ComponentType {
public:
    using Setter = std::function<std::optional<std::string>(Component&, const nlohmann::json&, LoadContext&)>;
    using Check = std::function<void(const Component&, Validation&)>;

    struct Field {
        std::string name;
        Setter set;
    };

    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<Field> fields;
    std::vector<std::pair<std::string, std::function<void(Component&)>>> operations;
    std::vector<Check> checks;

    const Field* findField(std::string_view fieldName) const;
    const std::function<void(Component&)>* findOperation(std::string_view opName) const;
};

// Each registered class T finds its own type here (for operations called by name on code-made objects).
template <class T>
struct TypeSlot {
    static inline const ComponentType* type = nullptr;
};

// Reads one JSON value into a field of type F. Specialised for every field type a scene may set.
template <class F>
struct FieldCodec;

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}

    template <class F>
    TypeBuilder& field(std::string fieldName, F T::*member, FieldOptions options = {}) {
        type_.fields.push_back({fieldName,
                                [member, options](Component& c, const nlohmann::json& j,
                                                  LoadContext& ctx) -> std::optional<std::string> {
                                    F& out = static_cast<T&>(c).*member;
                                    if (auto err = FieldCodec<F>::read(out, j, ctx)) return err;
                                    if constexpr (std::is_arithmetic_v<F> && !std::is_same_v<F, bool>) {
                                        const double v = static_cast<double>(out);
                                        if (options.min && v < *options.min)
                                            return "must be at least " + nlohmann::json(*options.min).dump();
                                        if (options.max && v > *options.max)
                                            return "must be at most " + nlohmann::json(*options.max).dump();
                                    } else {
                                        (void)options; // ranges apply to numbers only
                                    }
                                    return std::nullopt;
                                }});
        return *this;
    }

    TypeBuilder& op(std::string opName, void (T::*method)()) {
        type_.operations.emplace_back(std::move(opName),
                                      [method](Component& c) { (static_cast<T&>(c).*method)(); });
        return *this;
    }

    TypeBuilder& check(std::function<void(const T&, Validation&)> fn) {
        type_.checks.push_back(
            [fn = std::move(fn)](const Component& c, Validation& v) { fn(static_cast<const T&>(c), v); });
        return *this;
    }

private:
    ComponentType& type_;
};

class TypeRegistry {
public:
    static TypeRegistry& global();

    // Registers T under its scene-file name; T::describe(TypeBuilder<T>&) adds fields, operations, checks.
    template <class T>
    TypeBuilder<T> add(std::string typeName) {
        auto type = std::make_unique<ComponentType>();
        type->name = typeName;
        type->create = [] { return std::make_unique<T>(); };
        ComponentType& ref = *type;
        types_.push_back(std::move(type));
        TypeSlot<T>::type = &ref;
        TypeBuilder<T> builder(ref);
        if constexpr (requires { T::describe(builder); }) T::describe(builder);
        return builder;
    }

    const ComponentType* find(std::string_view typeName) const;
    std::unique_ptr<Component> create(const ComponentType& type) const;
    const std::vector<std::unique_ptr<ComponentType>>& types() const { return types_; }

private:
    std::vector<std::unique_ptr<ComponentType>> types_;
};

} // namespace engine
