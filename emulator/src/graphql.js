'use strict';
// The GraphQL endpoint: every request is parsed, validated against schema.graphql and
// executed by graphql-js, and answered the way the platform answers:
//   - a document that fails validation, or variables that do not fit the schema: HTTP 422,
//     each error with extensions.code GRAPHQL_VALIDATION_FAILED;
//   - a malformed request (not JSON, no query, a syntax error, an unknown operation name):
//     HTTP 400 with a GraphQL-shaped error body;
//   - a document too big to parse (more than MAX_TOKENS tokens): HTTP 400, like any other
//     refusal of the parser; one that nests deeper than MAX_DEPTH: HTTP 422, like a depth
//     rule of validation;
//   - otherwise HTTP 200 with "data" and, when resolvers failed, "errors" (message,
//     locations, path, extensions.code).

const fs = require('node:fs');
const path = require('node:path');
const {
  buildSchema,
  parse,
  Lexer,
  Source,
  TokenKind,
  validate,
  execute,
  getOperationAST,
  defaultFieldResolver,
  GraphQLError,
} = require('graphql');

const AREAS = [
  require('./accounts').resolvers,
  require('./projects').resolvers({ removeService: require('./services').removeService }),
  require('./services').resolvers,
  require('./secrets').resolvers,
  require('./logs').resolvers,
  require('./metrics').resolvers,
  require('./exec').resolvers,
  require('./repos').resolvers,
  require('./templates').resolvers,
  require('./dns').resolvers,
  require('./chat').resolvers,
];

const schema = buildSchema(fs.readFileSync(path.join(__dirname, '..', 'schema.graphql'), 'utf8'));

const rootResolvers = { Query: {}, Mutation: {} };
for (const area of AREAS) {
  for (const type of ['Query', 'Mutation']) Object.assign(rootResolvers[type], area[type] || {});
}
// Every root field of the schema has exactly one resolver; a gap is a bug of the emulator.
for (const type of ['Query', 'Mutation']) {
  const fields = Object.keys(schema.getType(type).getFields());
  const missing = fields.filter((f) => !rootResolvers[type][f]);
  const extra = Object.keys(rootResolvers[type]).filter((f) => !fields.includes(f));
  if (missing.length || extra.length) {
    throw new Error(`resolvers out of step with the schema: missing ${missing} extra ${extra}`);
  }
}

function fieldResolver(source, args, context, info) {
  const root = rootResolvers[info.parentType.name];
  if (root) return root[info.fieldName](source, args, context, info);
  return defaultFieldResolver(source, args, context, info);
}

// Bounds on a document. The client's documents use under a hundred tokens and nest four
// levels; graphql-js parses and validates recursively, so without a bound a deeply nested
// document exhausts the stack.
const MAX_TOKENS = 10000;
const MAX_DEPTH = 32;
const OPENING = new Set([TokenKind.BRACE_L, TokenKind.BRACKET_L, TokenKind.PAREN_L]);
const CLOSING = new Set([TokenKind.BRACE_R, TokenKind.BRACKET_R, TokenKind.PAREN_R]);

// Parses a query within the bounds. Returns { document }, or { error } with the GraphQL
// error that refuses it and whether it is a syntax ("parse") or a "depth" refusal. A
// first pass with the lexer alone (a loop, no recursion) measures how deep braces,
// brackets and parentheses nest before the parser sees the text.
function parseBounded(query) {
  const source = new Source(query);
  const lexer = new Lexer(source);
  let depth = 0;
  try {
    for (let n = 0, token = lexer.advance(); token.kind !== TokenKind.EOF && n < MAX_TOKENS; n++, token = lexer.advance()) {
      if (OPENING.has(token.kind) && ++depth > MAX_DEPTH) {
        const message = `Document nests deeper than ${MAX_DEPTH} levels of selections, arguments, lists or input objects.`;
        return { error: new GraphQLError(message, { source, positions: [token.start] }), kind: 'depth' };
      }
      if (CLOSING.has(token.kind)) depth -= 1;
    }
  } catch (e) {
    if (!(e instanceof GraphQLError)) throw e;
    // A lexical error: the parser reports it below in its usual form.
  }
  try {
    return { document: parse(source, { maxTokens: MAX_TOKENS }) };
  } catch (e) {
    if (!(e instanceof GraphQLError)) throw e;
    return { error: e, kind: 'parse' };
  }
}

function json(status, body, headers = {}) {
  return { status, headers: { 'content-type': 'application/json', ...headers }, body: JSON.stringify(body) };
}

function requestError(status, message, code) {
  return json(status, { errors: [{ message, extensions: { code } }] });
}

function validationFailure(errors) {
  return json(422, {
    errors: errors.map((e) => {
      const out = e.toJSON();
      out.extensions = { ...(out.extensions || {}), code: 'GRAPHQL_VALIDATION_FAILED' };
      return out;
    }),
  });
}

// Formats execution errors; errors that no resolver raised on purpose (bugs) are marked as
// internal and reported on standard error.
function formatErrors(errors, log) {
  return errors.map((e) => {
    const out = e.toJSON();
    if (!out.extensions || !out.extensions.code) {
      if (!(e.originalError instanceof GraphQLError) && e.originalError) {
        log(`internal error in ${e.path ? e.path.join('.') : 'request'}: ${e.originalError.stack}`);
      }
      out.extensions = { ...(out.extensions || {}), code: 'INTERNAL_SERVER_ERROR' };
    }
    return out;
  });
}

// Answers one GraphQL request whose caller is already authenticated. `body` is the parsed
// JSON body, or undefined when it was not JSON.
async function handleGraphQL({ state, user, request, body, log }) {
  if (body === undefined) return requestError(400, 'the request body is not valid JSON', 'BAD_REQUEST');
  if (body === null || typeof body !== 'object' || Array.isArray(body)) {
    return requestError(400, 'the request body must be a JSON object with "query"', 'BAD_REQUEST');
  }
  const { query, variables, operationName } = body;
  if (typeof query !== 'string' || query.trim() === '') {
    return requestError(400, 'the request has no "query"', 'BAD_REQUEST');
  }
  if (variables !== undefined && variables !== null && (typeof variables !== 'object' || Array.isArray(variables))) {
    return requestError(400, '"variables" must be a JSON object', 'BAD_REQUEST');
  }
  if (operationName !== undefined && operationName !== null && typeof operationName !== 'string') {
    return requestError(400, '"operationName" must be a string', 'BAD_REQUEST');
  }
  const { document, error, kind } = parseBounded(query);
  if (kind === 'depth') return validationFailure([error]);
  if (error) return json(400, { errors: [{ ...error.toJSON(), extensions: { code: 'GRAPHQL_PARSE_FAILED' } }] });
  const validationErrors = validate(schema, document);
  if (validationErrors.length) return validationFailure(validationErrors);
  const operation = getOperationAST(document, operationName || undefined);
  if (!operation) {
    const message = operationName
      ? `Unknown operation named "${operationName}".`
      : 'Must provide operation name if query contains multiple operations.';
    return requestError(400, message, 'BAD_REQUEST');
  }
  if (operation.operation === 'subscription') {
    return requestError(400, 'subscriptions are not supported', 'BAD_REQUEST');
  }
  const result = await execute({
    schema,
    document,
    variableValues: variables || {},
    operationName: operationName || undefined,
    contextValue: { state, user, request },
    fieldResolver,
  });
  // Without "data" the request never reached the resolvers: its variables did not fit.
  if (!('data' in result)) return validationFailure(result.errors);
  const out = { data: result.data };
  if (result.errors && result.errors.length) out.errors = formatErrors(result.errors, log);
  return json(200, out);
}

// The operation a request names, for recording and fault matching: the body's
// "operationName", or else the name of the document's only operation.
function operationNameOf(body) {
  if (!body || typeof body !== 'object') return null;
  if (typeof body.operationName === 'string' && body.operationName) return body.operationName;
  if (typeof body.query !== 'string') return null;
  const { document } = parseBounded(body.query);
  const op = document ? getOperationAST(document) : null;
  return op && op.name ? op.name.value : null;
}

module.exports = { handleGraphQL, operationNameOf, json, requestError, schema, MAX_TOKENS, MAX_DEPTH };
