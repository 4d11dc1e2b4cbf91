#include <benchmark/benchmark.h>

#include <vector>

#include "scene/Node.h"
#include "scene/ProtectedNode.h"

namespace {

constexpr int kBranches = 100;
constexpr int kLeavesPerBranch = 99;  // with the branches: 10,000 nodes under the root

// Plain nodes, or (as widgets are) protected nodes with half their leaves in each list.
struct Tree {
    explicit Tree(bool protectedBranches = false) {
        root = new fern::Node();
        for (int b = 0; b < kBranches; ++b) {
            fern::Node* branch = protectedBranches ? new fern::ProtectedNode() : new fern::Node();
            branch->setContentSize(fern::Size(10, 10));
            branch->setAnchorPoint(fern::Vec2(0.5f, 0.5f));
            root->addChild(branch, b % 3 - 1);
            nodes.push_back(branch);
            branch->release();
            for (int l = 0; l < kLeavesPerBranch; ++l) {
                auto* leaf = new fern::Node();
                leaf->setContentSize(fern::Size(4, 4));
                leaf->setAnchorPoint(fern::Vec2(0.5f, 0.5f));
                leaf->setRotation(static_cast<float>(l));
                if (protectedBranches && l % 2) {
                    static_cast<fern::ProtectedNode*>(branch)->addProtectedChild(leaf, l % 5 - 2);
                } else {
                    branch->addChild(leaf, l % 5 - 2);
                }
                nodes.push_back(leaf);
                leaf->release();
            }
        }
        visit();  // settle the first-frame dirt and the child sort
    }
    ~Tree() { root->release(); }

    void visit() { root->visit(nullptr, fern::Mat4::IDENTITY, 0); }

    fern::Node* root;
    std::vector<fern::Node*> nodes;
};

void setNsPerNode(benchmark::State& state, size_t nodes) {
    state.counters["per_node"] =
        benchmark::Counter(static_cast<double>(state.iterations() * nodes),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every node moves every frame: each local and model-view transform is rebuilt.
void visitMoving(benchmark::State& state, bool underProtectedNodes) {
    Tree tree(underProtectedNodes);
    float offset = 0;
    for (auto _ : state) {
        offset = offset == 0 ? 1 : 0;
        for (fern::Node* node : tree.nodes) node->setPosition(offset, offset);
        tree.visit();
    }
    setNsPerNode(state, tree.nodes.size());
}

// Nothing changes: the visit passes no dirty bits and keeps every cached matrix.
void visitStatic(benchmark::State& state, bool underProtectedNodes) {
    Tree tree(underProtectedNodes);
    for (auto _ : state) tree.visit();
    setNsPerNode(state, tree.nodes.size());
}

void BM_VisitTree10kMoving(benchmark::State& state) {
    visitMoving(state, false);
}
BENCHMARK(BM_VisitTree10kMoving);

void BM_VisitTree10kStatic(benchmark::State& state) {
    visitStatic(state, false);
}
BENCHMARK(BM_VisitTree10kStatic);

// The same under protected nodes, whose walk asks each child for its z-order through the virtual getter.
void BM_VisitProtectedTree10kMoving(benchmark::State& state) {
    visitMoving(state, true);
}
BENCHMARK(BM_VisitProtectedTree10kMoving);

void BM_VisitProtectedTree10kStatic(benchmark::State& state) {
    visitStatic(state, true);
}
BENCHMARK(BM_VisitProtectedTree10kStatic);

}  // namespace
