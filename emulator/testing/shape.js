'use strict';
// Checks that an answer has exactly the fields its document selects, recursively.

const assert = require('node:assert/strict');
const { parse, getOperationAST } = require('graphql');

function checkSelection(value, selectionSet, path) {
  if (value === null || !selectionSet) return;
  if (Array.isArray(value)) {
    value.forEach((item, i) => checkSelection(item, selectionSet, `${path}[${i}]`));
    return;
  }
  const fields = selectionSet.selections.map((s) => s.alias ? s.alias.value : s.name.value);
  assert.deepEqual(Object.keys(value), fields, `fields of ${path}`);
  for (const s of selectionSet.selections) {
    const key = s.alias ? s.alias.value : s.name.value;
    checkSelection(value[key], s.selectionSet, `${path}.${key}`);
  }
}

function assertShape(document, data) {
  const op = getOperationAST(parse(document));
  checkSelection(data, op.selectionSet, 'data');
}

module.exports = { assertShape };
