/*
 * Keeps each list between the sentinels head_ and tail_, so linking and unlinking never test for
 * an end; next() and prev() return null instead of a sentinel, since only a sentinel has a null
 * link.
 */
#include "engine/NodeList.h"

void Node::unlink() {
  if (prev_) prev_->next_ = next_;
  if (next_) next_->prev_ = prev_;
}

NodeList::NodeList() {
  head_.next_ = &tail_;
  tail_.prev_ = &head_;
}

NodeList::~NodeList() { deleteAll(); }

// The node takes after's old successor before after->next_ is overwritten, which must come last,
// so the old successor is still reachable.
void NodeList::link(Node* node, Node* after) {
  node->next_ = after->next_;
  after->next_->prev_ = node;
  node->prev_ = after;
  after->next_ = node;
}

void NodeList::insertAfter(Node* node, Node* after) { link(node, after ? after : &head_); }

void NodeList::append(Node* node) { link(node, tail_.prev_); }

uint32_t NodeList::count() const {
  uint32_t n = 0;
  for (Node* p = first(); p; p = p->next()) ++n;
  return n;
}

Node* NodeList::last() const { return empty() ? nullptr : tail_.prev_; }

Node* NodeList::nextOrFirst(Node* node) const {
  if (!node) return first();
  Node* n = node->next();
  return n ? n : first();
}

Node* NodeList::removeFirst() {
  Node* n = first();
  if (n) n->unlink();
  return n;
}

Node* NodeList::removeLast() {
  Node* n = last();
  if (n) n->unlink();
  return n;
}

void NodeList::deleteAll() {
  while (Node* n = removeFirst()) delete n;
}
