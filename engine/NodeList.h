// The game's own owning, intrusive doubly linked lists. Every element derives from Node; a NodeList
// owns what is linked into it and deletes it through the virtual destructor. Indexes are 16-bit;
// a count is the true one, which the mission file's writer checks against its 16-bit fields.
#pragma once

#include <cstdint>

class NodeList;

class Node {
 public:
  virtual ~Node() = default;

  // The following element, or null when this is the last. Only for nodes in a list.
  Node* next() const { return next_ && next_->next_ ? next_ : nullptr; }
  // The preceding element, or null when this is the first. Only for nodes in a list.
  Node* prev() const { return prev_ && prev_->prev_ ? prev_ : nullptr; }
  // Joins the neighbours to each other and hands ownership to the caller; the node keeps its
  // own links, so a loop that unlinks the current node can still step on.
  void unlink();

 private:
  friend class NodeList;
  Node* next_ = nullptr;
  Node* prev_ = nullptr;
};

class NodeList {
 public:
  NodeList();
  ~NodeList();
  NodeList(const NodeList&) = delete;  // a copy would delete every element twice
  NodeList& operator=(const NodeList&) = delete;

  // Links `node` behind `after`, or at the front when `after` is null.
  void insertAfter(Node* node, Node* after);
  void append(Node* node);
  // Inline, for the short lists read by index in the rules' inner loops (a type's weapons).
  Node* at(uint16_t index) const {
    Node* n = first();
    while (n && index) {
      n = n->next();
      --index;
    }
    return n;
  }
  uint32_t count() const;
  Node* first() const { return empty() ? nullptr : head_.next_; }
  Node* last() const;
  // The element after `node`; after the last, the first; with null, the first; null when empty.
  Node* nextOrFirst(Node* node) const;
  Node* removeFirst();
  Node* removeLast();
  void deleteAll();
  bool empty() const { return tail_.prev_ == &head_; }

 private:
  void link(Node* node, Node* after);
  Node head_;
  Node tail_;
};

// Typed iteration over a list whose elements are all of type T:  for (Unit* u : each<Unit>(units))
template <class T>
class NodeRange {
 public:
  class iterator {
   public:
    explicit iterator(Node* n) : node_(n), next_(n ? n->next() : nullptr) {}
    T* operator*() const { return static_cast<T*>(node_); }
    // Steps with the successor taken before the body ran, so the body may unlink or delete
    // the current element.
    iterator& operator++() {
      node_ = next_;
      next_ = node_ ? node_->next() : nullptr;
      return *this;
    }
    bool operator==(const iterator& o) const { return node_ == o.node_; }
    bool operator!=(const iterator& o) const { return !(*this == o); }

   private:
    Node* node_;
    Node* next_;
  };
  explicit NodeRange(const NodeList& list) : list_(list) {}
  iterator begin() const { return iterator(list_.first()); }
  iterator end() const { return iterator(nullptr); }

 private:
  const NodeList& list_;
};

template <class T>
NodeRange<T> each(const NodeList& list) {
  return NodeRange<T>(list);
}
