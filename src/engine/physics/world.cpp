#include "engine/physics/world.h"

#include "engine/log.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr float kFriction = 0.4f;
// Points closer than this are one point, and pieces smaller than this area are dropped: Box2D replaces a
// polygon it cannot use by a unit box, which would be far worse than no piece.
constexpr float kWeldDistance = 0.01f; // world units
constexpr float kMinPieceArea = 1e-4f; // square world units
// Moves this close count as the same move: a carrier's steady motion, a rider moving along with it.
constexpr float kSameMove = 1e-4f; // world units

bool sameMove(Vec2 a, Vec2 b) {
    return std::fabs(a.x - b.x) <= kSameMove && std::fabs(a.y - b.y) <= kSameMove;
}

b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 fromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

Collider* colliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
}

float signedArea(const std::vector<b2Vec2>& p) {
    float a = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const b2Vec2& u = p[i];
        const b2Vec2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5f * a;
}

} // namespace

struct PhysicsWorld::Impl final : b2ContactListener {
    struct Report {
        bool begin = true;
        Collider* a = nullptr;
        Collider* b = nullptr;
    };
    struct Move {
        RigidBody* body = nullptr;
        bool position = false;
        bool rotation = false;
        b2Vec2 target{};
        float angle = 0.0f; // radians
        b2Vec2 savedVelocity{};
        float savedAngularVelocity = 0.0f;
    };

    Impl() : world(b2Vec2(kGravity.x, kGravity.y)) {
        world.SetContactListener(this);
        world.SetAllowSleeping(false);
    }

    // Box2D calls these inside its locked step (and while it destroys fixtures): only queue.
    void BeginContact(b2Contact* c) override {
        queue.push_back({true, colliderOf(c->GetFixtureA()), colliderOf(c->GetFixtureB())});
    }
    void EndContact(b2Contact* c) override {
        queue.push_back({false, colliderOf(c->GetFixtureA()), colliderOf(c->GetFixtureB())});
    }

    static std::pair<const Collider*, const Collider*> key(const Collider* a, const Collider* b) {
        return std::less<const Collider*>{}(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
    }

    b2World world;
    std::vector<RigidBody*> bodies;   // in the world, in the order they arrived
    std::vector<Collider*> colliders; // active, in the order they arrived
    std::vector<Collider*> pending;   // to get (or change) their shapes before the next step
    std::vector<Collider*> attaching; // the pending ones being worked through
    std::vector<Report> queue;
    std::vector<Move> moves;
    std::vector<std::pair<b2Body*, float>> pinned; // bodies held in x, with their x for this step
    std::vector<std::pair<b2Body*, b2Vec2>> swept; // moved by velocity this step, with the velocity lent
    bool carriersDirty = true;                     // bodies came or went: carriers are looked up again
    std::vector<b2Vec2> piecePoints;               // a piece being attached; kept for its room
    // How many piece pairs of two colliders touch: a pair begins at the first and ends with the last.
    // Few pairs touch at a time; a flat list keeps steady play free of allocations.
    struct Touch {
        std::pair<const Collider*, const Collider*> pair;
        int pieces = 0;
    };
    std::vector<Touch> touching;
    Touch* findTouch(std::pair<const Collider*, const Collider*> k) {
        for (Touch& t : touching)
            if (t.pair == k) return &t;
        return nullptr;
    }
};

PhysicsWorld& PhysicsWorld::of(Runtime& runtime) {
    if (auto* world = runtime.system<PhysicsWorld>()) return *world;
    return static_cast<PhysicsWorld&>(runtime.adoptSystem(std::make_unique<PhysicsWorld>(runtime)));
}

PhysicsWorld::PhysicsWorld(Runtime& runtime) : runtime_(runtime), impl_(std::make_unique<Impl>()) {
    impl_->bodies.reserve(64);
    impl_->colliders.reserve(128);
    impl_->queue.reserve(64);
    impl_->touching.reserve(64);
    impl_->swept.reserve(64);
    impl_->piecePoints.reserve(16);
}

// The runtime owns the world and ends it after every scene object, so no component is left to tell.
PhysicsWorld::~PhysicsWorld() = default;

Vec2 PhysicsWorld::gravity() const {
    return fromB2(impl_->world.GetGravity());
}
const b2World& PhysicsWorld::box2d() const {
    return impl_->world;
}
int PhysicsWorld::bodyCount() const {
    return impl_->world.GetBodyCount();
}

// ---- bodies and colliders --------------------------------------------------------------------------------

void PhysicsWorld::add(RigidBody& rb) {
    SceneObject& o = rb.object();
    const Vec2 p = o.position().xy();
    const float r = o.rotation();
    if (rb.body_ == nullptr) {
        b2BodyDef def;
        def.type = rb.bodyType_ == BodyType::Dynamic     ? b2_dynamicBody
                   : rb.bodyType_ == BodyType::Kinematic ? b2_kinematicBody
                                                         : b2_staticBody;
        def.position = toB2(p);
        def.angle = r * kDegToRad;
        def.linearVelocity = toB2(rb.velocity_);
        def.angularVelocity = rb.angularVelocity_ * kDegToRad;
        def.gravityScale = rb.gravityScale_;
        def.fixedRotation = rb.freezeRotation_;
        def.allowSleep = false;
        rb.body_ = impl_->world.CreateBody(&def);
        rb.applyMass();
    } else {
        rb.body_->SetTransform(toB2(p), r * kDegToRad);
        rb.body_->SetEnabled(true);
    }
    rb.syncedPosition_ = p;
    rb.syncedRotation_ = r;
    rb.lastMove_ = {};
    impl_->bodies.push_back(&rb);
    impl_->carriersDirty = true;
    // Colliders below it that hang on another body (or on none) now belong to this one.
    for (Collider* c : impl_->colliders) {
        if (&c->object() == &o || c->object().isDescendantOf(o)) impl_->pending.push_back(c);
    }
}

void PhysicsWorld::remove(RigidBody& rb) {
    if (std::erase(impl_->bodies, &rb) == 0) return;
    impl_->carriersDirty = true;
    rb.carriedBy_ = nullptr;
    rb.moveTarget_.reset();
    rb.rotateTarget_.reset();
    std::erase_if(impl_->moves, [&](const Impl::Move& m) { return m.body == &rb; });
    if (rb.body_ != nullptr) rb.body_->SetEnabled(false);
    // Colliders that stay active find another body (or a static one of their own).
    for (Collider* c : impl_->colliders) {
        if (c->attached_ == &rb) impl_->pending.push_back(c);
    }
}

void PhysicsWorld::add(Collider& c) {
    impl_->colliders.push_back(&c);
    impl_->pending.push_back(&c);
}

void PhysicsWorld::remove(Collider& c) {
    if (std::erase(impl_->colliders, &c) == 0) return;
    std::erase(impl_->pending, &c);
    detach(c);
}

void PhysicsWorld::markReshape(Collider& c) {
    if (std::find(impl_->colliders.begin(), impl_->colliders.end(), &c) == impl_->colliders.end()) return;
    c.builtScale_ = {}; // forces the rebuild even when the body stays the same
    impl_->pending.push_back(&c);
}

void PhysicsWorld::detach(Collider& c) {
    if (c.ownBody_ != nullptr) {
        impl_->world.DestroyBody(c.ownBody_); // its fixtures go with it
        c.ownBody_ = nullptr;
    } else if (c.body_ != nullptr) {
        for (b2Fixture* f : c.fixtures_)
            c.body_->DestroyFixture(f);
    }
    c.fixtures_.clear();
    c.body_ = nullptr;
    RigidBody* was = c.attached_;
    c.attached_ = nullptr;
    if (was != nullptr && was->body_ != nullptr) was->applyMass();
}

void PhysicsWorld::attachPending() {
    for (Collider* c : impl_->colliders) {
        if (c->body_ != nullptr && c->object().lossyScale() != c->builtScale_) impl_->pending.push_back(c);
    }
    if (impl_->pending.empty()) return;
    // Walk a copy, so a change made meanwhile waits for the next step; both lists keep their room.
    impl_->attaching.swap(impl_->pending);
    for (Collider* c : impl_->attaching) {
        if (std::find(impl_->colliders.begin(), impl_->colliders.end(), c) != impl_->colliders.end())
            attach(*c);
    }
    impl_->attaching.clear();
}

void PhysicsWorld::attach(Collider& c) {
    // The nearest body at or above the collider's object that is in the world.
    RigidBody* rb = nullptr;
    for (SceneObject* o = &c.object(); o != nullptr && rb == nullptr; o = o->parent()) {
        for (const auto& comp : o->components()) {
            auto* candidate = dynamic_cast<RigidBody*>(comp.get());
            if (candidate != nullptr && candidate->world_ == this && candidate->body_ != nullptr &&
                candidate->isActiveAndEnabled()) {
                rb = candidate;
                break;
            }
        }
    }
    const Vec2 scale = c.object().lossyScale();
    if (c.body_ != nullptr && c.attached_ == rb && scale == c.builtScale_) return;
    detach(c);

    b2Body* body = nullptr;
    if (rb != nullptr) {
        body = rb->body_;
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        c.syncedPosition_ = c.object().position().xy();
        c.syncedRotation_ = c.object().rotation();
        def.position = toB2(c.syncedPosition_);
        def.angle = c.syncedRotation_ * kDegToRad;
        c.ownBody_ = impl_->world.CreateBody(&def);
        body = c.ownBody_;
    }
    c.body_ = body;
    c.attached_ = rb;
    c.builtScale_ = scale;

    // Pieces go from the collider's local space through its world transform into the body's frame.
    const b2Transform frame = body->GetTransform();
    std::vector<b2Vec2>& points = impl_->piecePoints;
    for (const std::vector<Vec2>& piece : c.keptPieces()) {
        points.clear();
        for (const Vec2& local : piece) {
            const b2Vec2 p = b2MulT(frame, toB2(c.object().transformPoint(local)));
            const bool near = std::any_of(points.begin(), points.end(), [&](const b2Vec2& q) {
                return b2DistanceSquared(p, q) < kWeldDistance * kWeldDistance;
            });
            if (!near) points.push_back(p);
        }
        if (points.size() < 3 || points.size() > b2_maxPolygonVertices ||
            std::fabs(signedArea(points)) < kMinPieceArea) {
            logOnce("a piece of the collider of \"" + c.object().path() +
                    "\" is too small to collide; it is left out");
            continue;
        }
        b2PolygonShape shape;
        shape.Set(points.data(), static_cast<int32>(points.size()));
        b2FixtureDef def;
        def.shape = &shape;
        def.density = 1.0f;
        def.friction = kFriction;
        def.restitution = 0.0f;
        def.isSensor = c.isTrigger_;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        c.fixtures_.push_back(body->CreateFixture(&def));
    }
    if (rb != nullptr) rb->applyMass();
}

void PhysicsWorld::forget(Component& component) {
    if (auto* c = dynamic_cast<Collider*>(&component)) {
        if (c->world_ != this) return;
        remove(*c);
        std::erase(impl_->pending, c);
        // Reports about it could only reach it, or name it to the other side, after it is gone.
        std::erase_if(impl_->queue, [c](const Impl::Report& r) { return r.a == c || r.b == c; });
        std::erase_if(impl_->touching,
                      [c](const Impl::Touch& t) { return t.pair.first == c || t.pair.second == c; });
        c->world_ = nullptr;
        return;
    }
    if (auto* rb = dynamic_cast<RigidBody*>(&component)) {
        if (rb->world_ != this) return;
        remove(*rb);
        for (Collider* c : impl_->colliders) {
            if (c->attached_ == rb) detach(*c);
        }
        for (RigidBody* other : impl_->bodies) {
            if (other->carriedBy_ == rb) other->carriedBy_ = nullptr;
        }
        if (rb->body_ != nullptr) impl_->world.DestroyBody(rb->body_);
        rb->body_ = nullptr;
        rb->world_ = nullptr;
    }
}

void PhysicsWorld::bodiesChanged() {
    impl_->carriersDirty = true;
}

// ---- the step --------------------------------------------------------------------------------------------

RigidBody* PhysicsWorld::carrierOf(const RigidBody& rb) const {
    if (rb.bodyType_ == BodyType::Static || rb.carrier_) return nullptr;
    // The nearest body above: a carrier carries it, another body passes on what carries that one.
    for (const SceneObject* o = rb.object().parent(); o != nullptr; o = o->parent()) {
        for (const auto& comp : o->components()) {
            auto* above = dynamic_cast<RigidBody*>(comp.get());
            if (above == nullptr || above->world_ != this || above->body_ == nullptr ||
                !above->isActiveAndEnabled())
                continue;
            if (above->bodyType_ == BodyType::Kinematic && above->carrier_) return above;
            return carrierOf(*above);
        }
    }
    return nullptr;
}

void PhysicsWorld::findCarriers() {
    impl_->carriersDirty = false;
    for (RigidBody* rb : impl_->bodies)
        rb->carriedBy_ = carrierOf(*rb);
}

void PhysicsWorld::sweep(RigidBody& rb, Vec2 p, Vec2 move, float dt) {
    // The velocity that brings the body where its object now is within the step, lent on top of its own
    // and taken back after the step (what the step did to its own velocity stays).
    b2Body* body = rb.body_;
    const b2Vec2 lent = (1.0f / dt) * (toB2(p) - body->GetPosition());
    body->SetLinearVelocity(body->GetLinearVelocity() + lent);
    impl_->swept.push_back({body, lent});
    rb.swept_ = true;
    rb.sweptMove_ = move;
    rb.syncedPosition_ = p;
}

void PhysicsWorld::teleport(RigidBody& rb, Vec2 p, float r) {
    rb.body_->SetTransform(toB2(p), r * kDegToRad);
    rb.syncedPosition_ = p;
    rb.syncedRotation_ = r;
}

void PhysicsWorld::pushTransforms(float dt) {
    impl_->swept.clear();
    // Carriers first: what rides on one goes by velocity only along with it.
    for (RigidBody* rb : impl_->bodies) {
        rb->swept_ = false;
        if (!rb->carrier_ || rb->bodyType_ != BodyType::Kinematic) continue;
        const Vec2 p = rb->object().position().xy();
        const float r = rb->object().rotation();
        const Vec2 move = p - rb->syncedPosition_;
        const bool turned = r != rb->syncedRotation_;
        if (move == Vec2{} && !turned) {
            rb->lastMove_ = {};
            continue;
        }
        if (!turned && dt > 0.0f && !rb->moveTarget_ && sameMove(move, rb->lastMove_))
            sweep(*rb, p, move, dt);
        else
            teleport(*rb, p, r);
        rb->lastMove_ = move;
    }
    for (RigidBody* rb : impl_->bodies) {
        if (rb->carrier_ && rb->bodyType_ == BodyType::Kinematic) continue;
        const Vec2 p = rb->object().position().xy();
        const float r = rb->object().rotation();
        if (p == rb->syncedPosition_ && r == rb->syncedRotation_) continue;
        // A body moved to a pose by code or held in x goes where it is sent from where its object is.
        const RigidBody* carrier = rb->carriedBy_;
        if (carrier != nullptr && carrier->swept_ && r == rb->syncedRotation_ && !rb->moveTarget_ &&
            !rb->freezePositionX_ && sameMove(p - rb->syncedPosition_, carrier->sweptMove_))
            sweep(*rb, p, p - rb->syncedPosition_, dt);
        else
            teleport(*rb, p, r);
    }
    for (Collider* c : impl_->colliders) {
        if (c->ownBody_ == nullptr) continue;
        const Vec2 p = c->object().position().xy();
        const float r = c->object().rotation();
        if (p != c->syncedPosition_ || r != c->syncedRotation_) {
            c->ownBody_->SetTransform(toB2(p), r * kDegToRad);
            c->syncedPosition_ = p;
            c->syncedRotation_ = r;
        }
    }
}

void PhysicsWorld::pullTransforms() {
    // Kinematic bodies first: one moving its object moves what lies below it, which then takes its own
    // pose. A carrier that went by velocity is already where its code put it.
    for (const BodyType type : {BodyType::Kinematic, BodyType::Dynamic}) {
        for (RigidBody* rb : impl_->bodies) {
            if (rb->bodyType_ != type || (rb->carrier_ && rb->swept_)) continue;
            SceneObject& o = rb->object();
            const Vec2 p = fromB2(rb->body_->GetPosition());
            o.setPosition({p.x, p.y, o.position().z});
            o.setRotation(rb->body_->GetAngle() * kRadToDeg);
            // Read back what the transform now reports, so the next push sees no change where there was
            // none.
            rb->syncedPosition_ = o.position().xy();
            rb->syncedRotation_ = o.rotation();
        }
    }
}

void PhysicsWorld::physicsStep(Runtime& runtime) {
    const float dt = runtime.clock().fixedDeltaTime();
    if (impl_->carriersDirty) findCarriers();
    pushTransforms(dt);
    attachPending();

    // Bodies held in x keep the x they have now (or are moved to), whatever contacts do in the step.
    impl_->pinned.clear();
    for (RigidBody* rb : impl_->bodies) {
        if (!rb->freezePositionX_ || rb->bodyType_ == BodyType::Static) continue;
        b2Body* body = rb->body_;
        impl_->pinned.push_back({body, rb->moveTarget_ ? rb->moveTarget_->x : body->GetPosition().x});
        if (!rb->moveTarget_) body->SetLinearVelocity({0.0f, body->GetLinearVelocity().y});
    }

    // Moves to a pose: the velocity that reaches it in this step, so contacts see the motion.
    impl_->moves.clear();
    for (RigidBody* rb : impl_->bodies) {
        if (!rb->moveTarget_ && !rb->rotateTarget_) continue;
        b2Body* body = rb->body_;
        Impl::Move m;
        m.body = rb;
        m.savedVelocity = body->GetLinearVelocity();
        m.savedAngularVelocity = body->GetAngularVelocity();
        m.target = body->GetPosition();
        m.angle = body->GetAngle();
        if (rb->moveTarget_) {
            m.position = true;
            m.target = toB2(*rb->moveTarget_);
        }
        if (rb->rotateTarget_ && !rb->freezeRotation_) {
            m.rotation = true;
            const float now = body->GetAngle() * kRadToDeg;
            m.angle = (now + std::remainder(*rb->rotateTarget_ - now, 360.0f)) * kDegToRad;
        }
        rb->moveTarget_.reset();
        rb->rotateTarget_.reset();
        if (!m.position && !m.rotation) continue;
        if (rb->bodyType_ == BodyType::Static || dt <= 0.0f) {
            body->SetTransform(m.target, m.angle);
            continue;
        }
        if (m.position) body->SetLinearVelocity((1.0f / dt) * (m.target - body->GetPosition()));
        if (m.rotation) body->SetAngularVelocity((m.angle - body->GetAngle()) / dt);
        impl_->moves.push_back(m);
    }

    if (dt > 0.0f) impl_->world.Step(dt, kVelocityIterations, kPositionIterations);

    for (const auto& [body, lent] : impl_->swept)
        body->SetLinearVelocity(body->GetLinearVelocity() - lent);

    // Exactly where they were sent, in one teleport each, and none where the step put them there already
    // (a teleport re-files the body's shapes in the broad phase).
    auto place = [](b2Body* body, b2Vec2 p, float angle) {
        if (body->GetPosition() != p || body->GetAngle() != angle) body->SetTransform(p, angle);
    };
    for (const Impl::Move& m : impl_->moves) {
        b2Body* body = m.body->body_;
        b2Vec2 p = m.position ? m.target : body->GetPosition();
        bool held = false;
        for (auto& [pinnedBody, x] : impl_->pinned) {
            if (pinnedBody != body) continue;
            p.x = x;
            pinnedBody = nullptr; // placed here
            held = true;
        }
        place(body, p, m.rotation ? m.angle : body->GetAngle());
        if (m.position) body->SetLinearVelocity(m.savedVelocity);
        if (m.rotation) body->SetAngularVelocity(m.savedAngularVelocity);
        if (held) body->SetLinearVelocity({0.0f, body->GetLinearVelocity().y});
    }
    impl_->moves.clear();
    for (const auto& [body, x] : impl_->pinned) {
        if (body == nullptr) continue;
        place(body, {x, body->GetPosition().y}, body->GetAngle());
        body->SetLinearVelocity({0.0f, body->GetLinearVelocity().y});
    }
    pullTransforms();
    dispatchContacts();
}

void PhysicsWorld::dispatchContacts() {
    // A report's handler may end more contacts (deactivating an object): those join this pass.
    for (std::size_t i = 0; i < impl_->queue.size(); ++i) {
        const Impl::Report r = impl_->queue[i];
        const auto k = Impl::key(r.a, r.b);
        Impl::Touch* touch = impl_->findTouch(k);
        if (r.begin) {
            if (touch != nullptr) {
                ++touch->pieces;
                continue;
            }
            impl_->touching.push_back({k, 1});
        } else {
            if (touch == nullptr) continue;
            if (--touch->pieces > 0) continue;
            *touch = impl_->touching.back();
            impl_->touching.pop_back();
            // A trigger reports only the begin of a contact.
            if (r.a->isTrigger_ || r.b->isTrigger_) continue;
        }
        const ContactKind kind = !r.begin                               ? ContactKind::CollisionEnd
                                 : (r.a->isTrigger_ || r.b->isTrigger_) ? ContactKind::TriggerBegin
                                                                        : ContactKind::CollisionBegin;
        auto deliver = [&](Collider& self, Collider& other) {
            if (self.destroyed()) return;
            const Contact contact{&other.object(), other.object().tag()};
            runtime_.sendContact(self.object(), kind, contact);
            RigidBody* rb = self.attached_;
            if (rb != nullptr && &rb->object() != &self.object() && !rb->destroyed()) {
                runtime_.sendContact(rb->object(), kind, contact);
            }
        };
        deliver(*r.a, *r.b);
        deliver(*r.b, *r.a);
    }
    impl_->queue.clear();
}

} // namespace engine
