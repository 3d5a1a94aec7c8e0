/**
 * A small HTTP server on 127.0.0.1 for the WebDAV cases real servers don't produce: each test
 * answers the requests itself, and every request is recorded.
 */
import { createServer } from 'node:http';

export async function startStandIn() {
  const requests = [];
  let handler = (_request, response) => {
    response.statusCode = 404;
    response.end();
  };
  const server = createServer((incoming, response) => {
    const chunks = [];
    incoming.on('data', (chunk) => chunks.push(chunk));
    incoming.on('end', () => {
      const body = Buffer.concat(chunks);
      const request = { method: incoming.method ?? '', url: incoming.url ?? '', headers: incoming.headers, body: body.toString('utf8') };
      requests.push(request);
      handler(request, response);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  if (address === null || typeof address === 'string') throw new Error('stand-in server has no port');
  return {
    url: `http://127.0.0.1:${address.port}`,
    requests,
    handle(next) {
      handler = next;
    },
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

/** A multistatus answer of the given response elements. */
export function multistatus(...responses) {
  return `<?xml version="1.0" encoding="utf-8"?>\n<D:multistatus xmlns:D="DAV:">${responses.join('')}</D:multistatus>`;
}

/** One response element of a file (or a collection) with the given properties. */
export function davResponse(href, props) {
  const parts = [
    props.etag === undefined ? '' : `<D:getetag>${props.etag}</D:getetag>`,
    props.modified === undefined ? '' : `<D:getlastmodified>${props.modified}</D:getlastmodified>`,
    props.length === undefined ? '' : `<D:getcontentlength>${props.length}</D:getcontentlength>`,
    props.collection ? '<D:resourcetype><D:collection/></D:resourcetype>' : '<D:resourcetype/>',
  ];
  return `<D:response><D:href>${href}</D:href><D:propstat><D:prop>${parts.join('')}</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>`;
}
